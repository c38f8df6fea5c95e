#pragma once

#include "game/Game.h"
#include "replay/Recorder.h"
#include "replay/RunDigest.h"

// A run: one game from its seed, and what follows it pass by pass: its
// tally, the digest of its completed mission and, where it is kept, its
// recorder. Everything that plays a run (the player, a replay watched or
// verified, the autopilot, the ghost, the board's verifier) moves one of
// these a pass at a time; only where its input comes from and who watches
// its reports differ.
class Run {
public:
    Game game;
    RunTally tally;
    RunDigest digest;
    // Where the run is kept as a replay as it is played; none where it is not.
    Recorder* recorder = nullptr;

    // The run as it begins: its game seeded, built, and given its first rock.
    explicit Run(unsigned seed);

    // One pass of the rules with this input, then the tally, the digest and
    // the recorder told of it. What the pass did, to be drawn and heard.
    const PassReport& advance(const PassInput& input);

    // The number of the pass to come.
    int pass() const { return game.frameCount; }
};
