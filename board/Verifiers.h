#pragma once

#include "board/RunCheck.h"

#include <functional>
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
// command (the board itself with --verify-stdin, or the tests' verifier)
// started when first needed, and again whenever the last one ended, crashed,
// ran past a limit or said what it should not. It starts holding nothing of
// the board's: no descriptor but its input, its output and the board's
// standard error, no environment, no signal ignored, and limits that leave
// it no core dump, no file written, no process started, few descriptors and
// bounded memory; it confines itself (see Confine.h) before it reads its
// first replay. The board bounds each replay's CPU time and wall time
// itself, reading the process's CPU time in /proc while it waits. One
// thread uses it at a time; the process ends with it.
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

// The verifier's own side, shared by --verify-stdin and the tests' verifier.
//
// The board and a verifier speak over its standard input and output. The
// verifier first says it is confined and ready, with one line: {"ready":true}.
// Then, for each replay, the board writes its length in decimal and a
// newline, then its bytes; the verifier answers with one line of JSON, the
// check (toJson of RunCheck.h) and "seconds", the time the rules took. A
// length past the largest upload the board takes is answered as a replay
// too large, its bytes read and dropped. The verifier ends when its input
// does.

// How a verifier checks one replay's bytes, once confined: the game's rules
// (checkReplay), or the tests' verifier's own way.
using ReplayChecker = std::function<RunCheck(const std::string& replay)>;

// A verifier's whole life: confines itself, says it is ready, then answers
// replay after replay until its input ends (0). 1, with why on standard
// error, where it could not be confined, could not answer, or its input
// broke off or held no length where one belongs.
int serveVerifications(const ReplayChecker& check);
