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
    // Where those files are: as named, or from the player's folder where the
    // installed launcher runs the game from its own (see filesFromPlayerFolder).
    std::string recordPath;
    std::string replayPath;
    // --speed N: passes a frame while a replay plays, 1 to 8.
    int speed = 1;
    // --seed N: the seed of the game's random numbers instead of the clock.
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
    // --board URL: the board of the world's runs for this game, in place of the settings' own.
    bool boardGiven = false;
    std::string board;
    // What was wrong with the command line, for Wrong.
    std::string error;
};

// Reads the command line as GNU programs do (--option value or
// --option=value); a wrong one gives the mode Wrong, with the reason in one
// line. An option that only means something with another is refused without it.
Options parseOptions(int argc, char** argv);

// Finds the files the command line names from the folder the player named
// them in: $ZOZEROZ_PLAYER_FOLDER, which the installed launcher sets, or the
// folder the game runs in. The names stay as the player typed them, for
// every message.
void filesFromPlayerFolder(Options& options);

// The options, one a line.
void printUsage(std::FILE* out);

// What a wrong command line is told: the reason and where to look, one line.
void printWrong(const Options& options, std::FILE* out);
