#pragma once

#include <string>
#include <vector>

// The player's records are the completed missions among their replays: a
// mission counts only in a replay that verifies, played by the player (not
// the autopilot, whether or not its file says so), and the replay is the proof. There is no other file that
// could disagree with them: what was found is kept in a small index beside
// the replays only so that each file is verified once, and an entry counts
// only while the file still has the size and the hash it had then.

// One completed mission.
struct Record {
    // The replay's name in the folder.
    std::string file;
    // The mission's time in passes.
    int time = 0;
    // The day it was played, "2026-12-16" (UTC).
    std::string date;
    // The day of a daily run, or empty for any other.
    std::string daily;
    // The seed the run was played on.
    unsigned seed = 0;
    // The pass that completed the mission: its Enter was `time` passes
    // before, this pass counted, whatever the file's version counted.
    int pass = -1;
};

struct RecordBook {
    // Fastest first; a tie goes to the earlier day, then the file's name.
    std::vector<Record> records;
    // The replays that do not verify, by name.
    std::vector<std::string> unverified;
};

// The index's name in the replay folder.
const char* const recordIndexName = "records.index";

// The largest replay the records read; a bigger file is no replay.
const long recordFileLimit = 64L << 20;

// Reads a replay file whole, as the records and a ghost read one; false
// where it cannot be read or is larger than recordFileLimit.
bool readReplayBytes(const std::string& path, std::string& bytes);

// Reads the records of the replays (*.zzr) in the folder, verifying each file
// the index does not know as it is now, one thread a core, and writes the
// index anew when it changed (or was missing or damaged). A copy of a replay
// counts once.
RecordBook readRecords(const std::string& folder);

// The fastest time among the records, of one daily run's day or (with an
// empty day) of all; -1 where there is none.
int bestTime(const RecordBook& book, const std::string& daily = "");

// The fastest record on this seed (the earlier day, then the file's name, on
// a tie); null where there is none.
const Record* bestRecordOn(const RecordBook& book, unsigned seed);
