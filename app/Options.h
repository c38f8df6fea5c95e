#pragma once

#include <cstdio>
#include <string>

// What the command line asks of the game.
struct Options {
    enum Mode { Play, Demo, Watch, Verify, Records, Help, Version, Wrong };
    Mode mode = Play;
    // --record FILE: the run's replay, written here as well as kept as last.zzr.
    std::string recordFile;
    // --replay FILE or --verify FILE.
    std::string replayFile;
    // --speed N: passes a frame while a replay plays, 1 to 8.
    int speed = 1;
    // --seed N: the number handed to srand instead of the clock.
    bool seeded = false;
    unsigned seed = 0;
    // --daily: the day's run, seeded with the date; with --records, only the day's records.
    bool daily = false;
    // --scale F (0.5 to 4, or fit): the window's size against the game's own.
    bool scaleGiven = false;
    double scale = 0;
    // --fullscreen or --windowed.
    bool screenGiven = false;
    bool fullscreen = false;
    // What was wrong with the command line, for Wrong.
    std::string error;
};

// Reads the command line; a wrong one gives the mode Wrong, with the reason.
Options parseOptions(int argc, char** argv);

// The options, one a line.
void printUsage(std::FILE* out);
