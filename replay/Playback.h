#pragma once

#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "replay/Run.h"

#include <string>

// Plays a recorded run again, pass by pass, from its seed and its inputs.
class Playback {
public:
    explicit Playback(const Replay& replay) : replay(replay) {}

    // The recording's next pass played on the run: its recorded input, then,
    // at a checksum's pass, the game compared with the recording. False where
    // it differs, with the pass and the parts that differ in `difference`.
    bool playPass(Run& run, std::string& difference);

    // The input the latest pass played took from the recording.
    const PassInput& lastInput() const { return last; }

    // The input of the pass the game is at.
    PassInput input(const Game& game);

    // After a pass: at a checksum's pass, false when the game differs from the
    // recording, with the pass and the parts that differ in `difference`.
    bool matches(const Game& game, std::string& difference);

    // Every recorded pass has run.
    bool done(const Game& game) const { return game.frameCount >= replay.end.passes; }

private:
    const Replay& replay;
    size_t nextEvent = 0;
    size_t nextCheck = 0;
    PassInput last = {};
};

// Reads a replay file; false, with a message naming the file (as `shown`,
// where it is named otherwise than its path) and the line, when it cannot.
bool loadReplay(const std::string& path, Replay& replay, std::string& error, const std::string& shown = "");

// Runs a replay with no window and no sound, as fast as the machine allows,
// checking every checksum and the end line, and says so in one line on
// standard output: the exit status, 0 when it plays out as recorded, 1 when
// it differs (named on standard error), 2 when the file is no replay of this format.
int verifyReplay(const std::string& path, const std::string& shown = "");

// The same for a replay already read: the status, with the line to print,
// and, on a run that plays out as recorded, what happened in it (its deaths,
// deliveries and completed mission) and, where it completed the mission, the
// digest of that run as played (see RunDigest.h). It plays a run of its own
// and touches nothing else, so replays can be verified on several threads at
// once and beside a game being played.
//
// Asked with `byAutopilot`, it also tells whether the completed mission is
// the autopilot's own run on its seed (its demo), whatever its file says of
// its pilot and however many whole periods of the rules its Enters were held
// back on the title: the autopilot flies beside the replay, each of its
// missions from the replay's Enter, for as long as it keeps to the replay's
// state, so a run of anyone else's costs a second of its flight at most.
int verifyReplay(const Replay& replay, std::string& verdict, RunTally* played = nullptr, std::string* digest = nullptr,
                 bool* byAutopilot = nullptr);
