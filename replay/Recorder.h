#pragma once

#include "replay/ReplayFile.h"

#include <cstdio>
#include <ctime>
#include <string>

// What happened in a run, counted pass by pass from what each pass reported:
// the ship's deaths and the rocks it delivered over every mission of the run,
// the missions begun, and the one completed, with its time.
struct RunTally {
    int deaths = 0;
    int deliveries = 0;
    int missionsBegun = 0;
    MissionMark mission;
    // The completed mission's passes that were played, paused ones left out:
    // its time as files of version 2 count it.
    int missionPlayed = 0;

    // Looks at the game after the pass numbered `pass` has run.
    void afterPass(const Game& game, int pass);

private:
    // The pass whose Enter began the mission under way.
    int missionBegan = 0;
    // Passes played in the mission under way: a pass counts when the rules
    // ran the update phase on it, which is every pass of a mission but the
    // paused ones.
    int missionPasses = 0;
};

// A replay file written while the run is played: what is recorded is appended
// as it comes, and it reaches the system at least once a second, so that a run
// cut short by a crash or a killed process keeps everything up to then. A
// plain file already there under the name (one the player named again, say)
// stays as it was until the run is written whole: the run goes to a
// neighbouring file, which takes the name as it is closed.
class RunFile {
public:
    RunFile() = default;
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;
    // A file still open is closed as it stands, without an end.
    ~RunFile();

    // Opens the file, empty; false, with one warning naming it (as `shown`,
    // where the player named it otherwise than its path), when it cannot.
    bool open(const std::string& path, const std::string& shown = "");

    void append(const std::string& text);

    // Hands what was appended to the system.
    void flush();

    // Writes the rest, sends the file to the disk and closes it; false, with
    // one warning, when any of the run could not be written to it.
    bool close();

    bool isOpen() const { return fd >= 0; }
    const std::string& path() const { return where; }

    // Closed with everything appended to it written.
    bool whole() const { return closedWhole; }

private:
    int fd = -1;
    std::string where;
    // The file being written: the path itself, or its neighbour where a file
    // was already there.
    std::string writing;
    std::string name;
    // Appended, not yet handed to the system.
    std::string pending;
    bool failed = false;
    bool closedWhole = false;

    void fail();
};

// Keeps a run as a replay while it is played: the whole text in memory, and
// written as it goes to the files it was asked to write.
class Recorder {
public:
    // Starts the replay of a run seeded with this number.
    void begin(unsigned seed, const RunFacts& facts = RunFacts());

    // Writes the run to this file as well, from its first line, as it is
    // played; false, with one warning, when the file cannot be opened.
    bool writeTo(const std::string& path, const std::string& shown = "");

    // Takes a pass that has just run, with the pass's number, its input and
    // the run's tally already told of it.
    void afterPass(const Game& game, int pass, const PassInput& input, const RunTally& tally);

    // Ends the replay with how the run ended and what its tally counted. The
    // end line tells exactly the passes recorded. Closes the files; false
    // when one of them could not be written whole.
    bool finish(RunEnding how, const RunTally& tally);

    // The replay as written so far.
    const std::string& text() const { return lines; }

    // Passes recorded so far.
    int passes() const { return recorded; }

    // The file the run went to, in the order they were asked for.
    const RunFile& file(int i) const { return files[i]; }

private:
    static const int fileLimit = 2;
    std::string lines;
    int recorded = 0;
    RunFile files[fileLimit];
    int fileCount = 0;

    void add(const std::string& line);
};

// How a run that ended with this input ended: Escape, or the window's close.
RunEnding endingOf(const PassInput& lastInput);

// Writes a replay to a file, whole or not at all (it goes to a neighbouring
// file first and takes the name at the end); false, with one warning on
// standard error naming the file, when it cannot.
bool saveReplay(const std::string& text, const std::string& path);

// The game's replay folder, $XDG_DATA_HOME/zozeroz/replays or
// ~/.local/share/zozeroz/replays, made if need be; empty (with a warning)
// when it cannot be.
std::string replayFolder();

// Where a run that began at this moment is written while it is played, in
// the replay folder: run-YYYYMMDD-HHMMSS.zzr, in local time, or, where a run's
// or a mission's file of the folder already has that moment,
// run-YYYYMMDD-HHMMSS-2.zzr, -3 and so on, up to runNameLimit.
const int runNameLimit = 1000;
std::string runFileName(const std::string& folder, std::time_t began);

// Gives a finished run its place in the replay folder, from the file it was
// written to as it was played (or, where that could not be opened, from the
// text): a completed mission as mission-YYYYMMDD-HHMMSS.zzr (named as the
// run's file is), with a copy as
// last.zzr; a run with a mission begun as last.zzr; the autopilot's run as
// demo.zzr. A run in which no mission began leaves last.zzr as it was. Each
// file is written on its own, so one that fails costs no other. The file the
// run was kept in, or empty where it was not.
std::string keepRun(const std::string& folder, const RunFile& runFile, const Recorder& recorder, const RunTally& tally,
                    bool demo);
