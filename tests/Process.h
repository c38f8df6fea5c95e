#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The game, or another program, running as a child process.
struct Process {
    pid_t pid = -1;

    // Starts the program in the given folder with extra environment settings
    // (NAME=VALUE, or NAME alone to unset it), its error output and its
    // standard output each going to a file when one is named.
    static Process start(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env = {}, const std::string& errorFile = "",
                         const std::string& outputFile = "");

    // Its exit status once it has ended within the time, or -1 (still running), or -2 (killed by a signal).
    int waitFor(int milliseconds);

    // Still running?
    bool running();

    // Asks it to end, as closing the window would.
    void terminate();
};

// Runs a command line through the shell and returns what it printed.
std::string commandOutput(const std::string& command);

// Waits until the condition holds, checking it every 50 ms; false when the
// deadline passes first. Deadlines are generous: a slow machine only waits longer.
bool waitUntil(const std::function<bool()>& condition, int milliseconds);

// The settings that make a program count its passes into a file, live
// (the pass counter of tools/, loaded in front of SDL).
std::vector<std::string> passCounting(const std::string& file);

// The passes a program counted into that file so far, 0 before the first.
long passesCounted(const std::string& file);
