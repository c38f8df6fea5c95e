#pragma once

#include "core/Sha256.h"
#include "replay/Recorder.h"

#include <string>

// What a completed mission is, as it was played from the Enter that began
// it, whatever the bytes of its file and however long its title waited: its
// seed; the pass of that Enter modulo the rules' period (the one thing of
// the pass's number that the rules read); the game's state (its checksum,
// with every pass number the state keeps counted from that Enter, and the
// title's colour pulse, which the rules never read, left out) after every
// 60th pass from that Enter and after the pass that completed the mission;
// and the passes from that Enter to that pass. Two files with one digest
// hold one run, however their lines are spaced, padded or followed, and
// however many whole periods their Enter was held back on the title.
class RunDigest {
public:
    explicit RunDigest(unsigned seed) : seed(seed) {}

    // Looks at the game after a pass has run, with the run's tally already
    // told of that pass.
    void afterPass(const Game& game, const RunTally& tally);

    // The SHA-256 of it all in hex once the mission is completed; empty before.
    const std::string& hex() const { return digest; }

    // The pass whose Enter began the mission under way; -1 before the first.
    int enterPass() const { return enter; }

private:
    unsigned seed;
    // The mission under way, from its Enter: the pass of the Enter (-1
    // before the first), and the sum of what is taken of it.
    int enter = -1;
    Sha256 sum;
    std::string digest;

    void take(uint32_t value);
};

// The game's checksum as the digest takes it: its pass numbers counted from
// the pass `enter`, and the colour pulse at rest.
Checksum checksumFromEnter(const Game& game, int enter);
