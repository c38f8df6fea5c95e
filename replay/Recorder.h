#pragma once

#include "replay/ReplayFile.h"

#include <string>

// What happened in a run, counted pass by pass: the ship's deaths and the
// rocks it delivered, over every mission of the run.
struct RunTally {
    int deaths = 0;
    int deliveries = 0;

    // Looks at the game after a pass.
    void afterPass(const Game& game);

private:
    bool dying = false;
    int charge = 0;
};

// Keeps a run as a replay while it is played, in memory, so that recording
// costs the loop nothing it could notice; the file is written at the end.
class Recorder {
public:
    RunTally tally;

    // Starts the replay of a run seeded with this number.
    void begin(unsigned seed);

    // Takes a pass that has just run, with the pass's number and its input.
    void afterPass(const Game& game, int pass, const PassInput& input);

    // Ends the replay with how the run ended.
    void finish(const Game& game, RunEnding how);

    // The replay as written so far.
    const std::string& text() const { return lines; }

private:
    std::string lines;
};

// How a run that ended with this input ended: Escape, or the window's close.
RunEnding endingOf(const PassInput& lastInput);

// Writes a replay to a file, whole or not at all (it goes to a neighbouring
// file first and takes the name at the end); false, with one warning on
// standard error naming the file, when it cannot.
bool saveReplay(const std::string& text, const std::string& path);

// Keeps the run where a player finds it again: last.zzr in the game's replay
// folder ($XDG_DATA_HOME/zozeroz/replays, or ~/.local/share/zozeroz/replays),
// and a completed mission also under a name of its own, with the date and
// time. A folder that cannot be made or written gets one warning.
void keepRun(const std::string& text, bool missionCompleted);

// The game's replay folder, made if need be; empty (with a warning) when it cannot be.
std::string replayFolder();
