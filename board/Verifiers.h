#pragma once

#include "board/RunCheck.h"

#include <memory>
#include <string>
#include <vector>

// What one verification may take: a replay is hostile until it verifies.
struct VerifierLimits {
    // CPU time and wall time for one replay, counted by the board from the
    // moment the replay is handed over.
    int cpuSeconds = 10;
    int wallSeconds = 30;
    // The verifier process's address space, for its whole life.
    long long memoryBytes = 1LL << 30;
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
    // Wall time the board spent on it, a verifier's start included.
    double seconds = 0;
    // Of which starting a verifier, where one had to be started for it (0 where one was running).
    double startSeconds = 0;
    // Of which the rules, as the verifier timed them.
    double rulesSeconds = 0;
};

// One verifier process that stays up, verifying replay after replay: the
// command (zozeroz-board-verifier, or the tests' verifier) started when
// first needed, and again whenever the last one ended, crashed, ran past a
// limit or said what it should not. It starts holding nothing of the
// board's: no descriptor but its input, its output and the board's standard
// error, no environment, no signal ignored, and limits that leave it no core
// dump, no file written, no process started, few descriptors and bounded
// memory; it confines itself (see Confine.h) before it reads its first
// replay, and speaks as VerifierSide.h says. The board bounds each replay's
// CPU time and wall time itself, reading the process's CPU time in /proc
// while it waits. One thread uses it at a time; the process ends with it.
class VerifierProcess {
public:
    VerifierProcess(std::vector<std::string> command, VerifierLimits limits);
    ~VerifierProcess();
    VerifierProcess(const VerifierProcess&) = delete;
    VerifierProcess& operator=(const VerifierProcess&) = delete;

    // Verifies one replay's bytes within the limits. Where the verifier fails
    // or overruns, it is ended, and the next replay gets a new one.
    Verification verify(const std::string& replay);

private:
    class Running;
    const std::vector<std::string> command;
    const VerifierLimits limits;
    // None until the first replay, and after one that ended it.
    std::unique_ptr<Running> running;

    // Starts a verifier and waits until it says it is ready; leaves none
    // running, with why, where it could not start.
    void start(std::string& failure);
};

// The check and the rules' seconds in a verifier's answer to a replay (a line
// verdictLine of VerifierSide.h wrote); false for a line that is not one.
bool readVerdict(const std::string& line, RunCheck& check, double& seconds);
