#pragma once

#include "replay/Checksum.h"
#include "game/Game.h"

#include <cstdio>
#include <string>
#include <vector>

// A replay file: the seed of the game's chance, the input of every pass that took
// an event, a checksum of the game every second, the pass on which a mission
// was completed, and how the run ended. The game is deterministic, so these
// are enough to play the run again, pass for pass. The format is text, one
// line a record, each ending in LF as the game writes it or in CR LF as a
// mail or a Windows editor may leave it; docs/REPLAYS.md describes it.

// The format this game writes; it reads this one and every older one, and
// refuses a newer one by name.
const int replayFormatVersion = 3;
const char* const replayMagic = "ZOZEROZ-REPLAY";

// Passes between checksums: one second.
const int checksumPeriod = 60;

// The longest line a replay holds.
const int replayLineLimit = 200;

// The most passes a replay may name: past any run a player could play (about
// 207 days), and far enough under the largest int that no count overflows.
const int replayPassLimit = 1 << 30;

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

// What a replay says of the run it holds, besides its passes.
struct RunFacts {
    // When it began, in UTC, as "2026-12-16T13:28:06Z"; empty where the file does not say.
    std::string played;
    // The day of a daily run, as "2026-12-16"; empty for any other run.
    std::string daily;
    // The autopilot played it (--demo), not a player.
    bool autopilot = false;
};

// A completed mission: the pass on which the charge reached full, and the
// mission's time in passes: every pass from the Enter that began it to that
// pass, both counted, paused ones too (a pause stops the aliens, not the
// clock). Files of version 2 counted the passes played, pauses left out.
struct MissionMark {
    int pass = -1;
    int time = 0;
};

// A mission's time as a player reads it, at the game's pace of 16 ms a pass:
// minutes, seconds and hundredths, "8:47.17".
std::string missionTime(int passes);

struct Replay {
    int version = 0;
    // The version of the game that recorded the run, as it names its own:
    // up to three numbers of up to four digits with dots between them.
    std::string gameVersion;
    unsigned seed = 0;
    RunFacts facts;
    std::vector<ReplayEvent> events;
    std::vector<ReplayCheck> checks;
    MissionMark mission;
    // The file ends before its end line, as a run's file does when the game
    // was stopped in the middle (its passes then are those its lines cover).
    bool cutShort = false;
    ReplayEnd end = {0, RunEnding::Escape, 0, 0, 0};
};

// The replay as this game writes it: the header, then the events, checksums
// and mission line in the order of their passes, then the end line (none for
// a replay cut short). A replay read from any version comes out in this
// version's words; its mission line must hold this version's time.
std::string replayText(const Replay& replay);

// The lines a recorder writes, each ending in a newline.
std::string replayHeader(unsigned seed, const RunFacts& facts);
std::string replayEventLine(int pass, const PassInput& input);
std::string replayCheckLine(int pass, const Checksum& sum);
std::string replayMissionLine(const MissionMark& mission);
std::string replayEndLine(const ReplayEnd& end);

// "escape", "close" or "failed".
const char* runEndingName(RunEnding how);

// Reads a replay. On a file that is not a replay this game can read it
// returns false with the line number and what was expected in `error`; it
// reads no further than the first fault, so a huge or endless file costs
// nothing more than its first bad line. Every 60th pass's checksum must come
// before any line of a later pass, so the rules play at most 60 passes for
// each line of the file. A file of version 2 or later may end before its end
// line: it is read as cut short. A reader that plays no run longer than
// `passLimit` passes refuses the first line that goes past them.
bool readReplay(std::FILE* in, Replay& replay, std::string& error, int passLimit = replayPassLimit);

// The same for a replay's bytes held in memory (an upload, a file read whole).
bool readReplay(const std::string& bytes, Replay& replay, std::string& error, int passLimit = replayPassLimit);
