#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The game, or another program, running as a child process.
struct Process {
    pid_t pid = -1;

    // Starts the program in the given folder with extra environment settings,
    // its error output going to a file when one is named.
    static Process start(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env = {}, const std::string& errorFile = "");

    // Its exit status once it has ended within the time, or -1 (still running), or -2 (killed by a signal).
    int waitFor(int milliseconds);

    // Still running?
    bool running();

    // Asks it to end, as closing the window would.
    void terminate();
};

// Runs a command line through the shell and returns what it printed.
std::string commandOutput(const std::string& command);
