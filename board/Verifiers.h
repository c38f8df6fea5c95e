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
// JSON. Every replay gets a process of its own, and the process bounds it. It
// starts holding nothing of the board's: no descriptor but its input, its
// output and the board's standard error, no environment, no signal ignored,
// and limits that leave it no core dump, no file written, no process started
// and few descriptors, besides its CPU time and memory.
Verification verifyInProcess(const std::vector<std::string>& command, const std::string& replay,
                             const VerifierLimits& limits);

// The verifier's own side, shared by --verify-stdin and the tests' verifier.

// What a verifier reads on its standard input: the replay, whole, up to the
// largest upload the board takes.
struct VerifierInput {
    std::string bytes;
    // False where it could not be read, or was larger than that (then the
    // bytes are longer than the limit, which tells the two apart).
    bool whole = false;
};
VerifierInput readVerifierInput();

// Confines the verifier (see Confine.h), then checks what it read by the
// game's rules. False, with why, where it could not be confined: it checks
// nothing then.
bool checkConfined(const VerifierInput& input, RunCheck& check, std::string& why);

// Writes the check on standard output as one line of JSON, with write(2)
// alone: stdio's first write on a stream asks for a call the confinement
// refuses. False where it could not be written whole.
bool writeVerdict(const RunCheck& check);
