#pragma once

#include "board/RunCheck.h"

#include <string>
#include <vector>

// What one verification may take: a replay is hostile until it verifies.
struct VerifierLimits {
    int cpuSeconds = 10;
    long long memoryBytes = 1LL << 30;
    int wallSeconds = 30;
};

// How a verification went: the check the verifier made, or, where it made
// none (it crashed, ran past a limit, or said nothing that reads as a
// check), why not.
struct Verification {
    bool done = false;
    RunCheck check;
    std::string failure;
    // It ran past its CPU time or its wall time: the replay's doing, not the board's.
    bool overran = false;
    // Wall time the verifier took.
    double seconds = 0;
};

// Runs a verification process on the given replay's bytes, within the limits:
// the command is a verifier (the board itself, with --verify-stdin), which
// reads the replay on its standard input and writes its check as one line of
// JSON. The rules keep process-wide state (the state flags, C's rand()), so
// every replay gets a process of its own, and the process bounds it.
Verification verifyInProcess(const std::vector<std::string>& command, const std::string& replay,
                             const VerifierLimits& limits);
