#pragma once

#include "replay/Checksum.h"
#include "game/Game.h"

#include <cstdio>
#include <string>
#include <vector>

// A replay file: the seed handed to srand, the input of every pass that took
// an event, a checksum of the game every second, and how the run ended. The
// game is deterministic, so these are enough to play the run again, pass for
// pass. The format is text, one line a record; docs/REPLAYS.md describes it.

// The format this game writes and reads; a newer one is refused by name.
const int replayFormatVersion = 1;
const char* const replayMagic = "ZOZEROZ-REPLAY";

// Passes between checksums: one second.
const int checksumPeriod = 60;

// The longest line a replay holds.
const int replayLineLimit = 200;

// How a run ended: Escape, the window's close, or a screen that could not be flipped.
enum class RunEnding { Escape, Close, Failed };

struct ReplayEvent {
    int pass;
    PassInput input;
};

struct ReplayCheck {
    int pass;
    Checksum sum;
};

// The end line: passes run, how the run ended, and what happened in it.
struct ReplayEnd {
    int passes;
    RunEnding how;
    int missions;
    int deaths;
    int deliveries;
};

struct Replay {
    int version = 0;
    std::string gameVersion;
    unsigned seed = 0;
    std::vector<ReplayEvent> events;
    std::vector<ReplayCheck> checks;
    ReplayEnd end = {0, RunEnding::Escape, 0, 0, 0};
};

// The lines a recorder writes, each ending in a newline.
std::string replayHeader(unsigned seed);
std::string replayEventLine(int pass, const PassInput& input);
std::string replayCheckLine(int pass, const Checksum& sum);
std::string replayEndLine(const ReplayEnd& end);

// "escape", "close" or "failed".
const char* runEndingName(RunEnding how);

// Reads a replay. On a file that is not a whole replay of this format it
// returns false with the line number and what was expected in `error`; it
// reads no further than the first fault, so a huge or endless file costs
// nothing more than its first bad line.
bool readReplay(std::FILE* in, Replay& replay, std::string& error);
