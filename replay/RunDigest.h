#pragma once

#include "replay/Recorder.h"

#include <string>

// What a completed mission is, as it was played, whatever the bytes of its
// file: its seed, the pass that completed it, and the game's state (its
// checksum, taken from the rules) after every 60th pass up to that pass and
// after that pass itself. Two files with one digest hold one run, however
// their lines are spaced, padded or followed.
class RunDigest {
public:
    explicit RunDigest(unsigned seed);

    // Looks at the game after a pass has run, with the run's tally already
    // told of that pass.
    void afterPass(const Game& game, const RunTally& tally);

    // The SHA-256 of it all in hex once the mission is completed; empty before.
    const std::string& hex() const { return digest; }

private:
    std::string taken;
    std::string digest;

    void take(Uint32 value);
};
