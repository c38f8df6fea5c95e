#include "board/Verifiers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Pipes closed on every path, in a process that forks.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int fd) : fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

// What a verifier may say at once: one line of JSON.
const size_t outputLimit = 1 << 16;

// How often the board reads the CPU time of a verifier it waits on.
const std::chrono::milliseconds cpuPolling{50};

// The board's environment variables a verifier is given, by name: none. The
// rules read no variable, and the board's own (a database's password in
// PGPASSWORD, say) are no business of a replay's.
constexpr std::array<const char*, 0> keptVariables = {};

// How a verifier that never ran its own code ended, between fork and exec.
const int unlimitedStatus = 126;
const int unstartedStatus = 127;

// One resource limit of a verifier's process, soft and hard alike.
struct Limit {
    int resource;
    rlim_t value;
};

// No CPU time among them: a verifier lives for many replays, and the board
// bounds each replay's CPU time itself.
std::vector<Limit> verifierLimits(const VerifierLimits& limits)
{
    std::vector<Limit> all = {
        // A crash dumps no core: a verifier's memory is nobody's to keep, and no disk fills with it.
        {RLIMIT_CORE, 0},
        // No file written; writing one ends the verifier with SIGXFSZ.
        {RLIMIT_FSIZE, 0},
        // No process started. Root is not held by this: the system call filter is.
        {RLIMIT_NPROC, 0},
        // Few descriptors: the loader opens the libraries one at a time, and
        // nothing else is opened before the verifier confines itself but
        // /dev/null, for the empty replay's check it makes first.
        {RLIMIT_NOFILE, 16},
    };
    if (limits.memoryBytes != static_cast<long long>(RLIM_INFINITY))
        all.push_back({RLIMIT_AS, static_cast<rlim_t>(limits.memoryBytes)});
    return all;
}

// Everything a verifier's process starts with, made before the fork: between
// fork and exec, in a process with threads, only async-signal-safe calls.
struct Launch {
    std::vector<std::string> words;
    std::vector<std::string> variables;
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::vector<Limit> limits;
    // Where closing every other descriptor one by one stops, where the
    // system cannot close them at once.
    int descriptorCeiling = 1024;
    pid_t board = 0;
};

Launch launchOf(const std::vector<std::string>& command, const VerifierLimits& limits)
{
    Launch launch;
    launch.words = command;
    for (const char* name : keptVariables)
        if (const char* value = std::getenv(name))
            launch.variables.push_back(std::string(name) + "=" + value);
    for (std::string& word : launch.words)
        launch.argv.push_back(word.data());
    launch.argv.push_back(nullptr);
    for (std::string& variable : launch.variables)
        launch.envp.push_back(variable.data());
    launch.envp.push_back(nullptr);
    launch.limits = verifierLimits(limits);
    rlimit open{};
    if (getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY)
        launch.descriptorCeiling = static_cast<int>(std::min<rlim_t>(open.rlim_cur, 1 << 20));
    launch.board = getpid();
    return launch;
}

// A signal's disposition as the kernel takes it.
struct KernelSignalAction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};

// The child's side of the fork, up to the verifier's own code: it never returns.
[[noreturn]] void becomeVerifier(const Launch& launch, int input, int output)
{
    // No signal ignored or handled as the board handles it (an ignored
    // SIGPIPE would outlive the exec), then none blocked.
    // The system call itself: glibc's sigaction refuses the two signals it
    // keeps for its own threads, which a board started by a process that
    // ignores them would hand on ignored all the same.
    const KernelSignalAction byDefault = {SIG_DFL, 0, nullptr, 0};
    for (int signal = 1; signal < NSIG; ++signal)
        syscall(SYS_rt_sigaction, signal, &byDefault, nullptr, sizeof byDefault.mask);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A verifier ends with the board that started it (with the thread that
    // forked it, to be exact: a verification worker, which lives as long as
    // the board, or --reverify's only thread).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != launch.board)
        _exit(unstartedStatus);
    // The pipes become 0 and 1 by way of descriptors above 2, so that neither
    // overwrites the other wherever they were; 2 stays the board's standard
    // error; every other descriptor, a listening socket or a client's, the
    // database's file, is closed, whether or not it was marked to close.
    const int in = fcntl(input, F_DUPFD, 3);
    const int out = fcntl(output, F_DUPFD, 3);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0)
        _exit(unstartedStatus);
    if (close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < launch.descriptorCeiling; ++fd)
            close(fd);
    for (const Limit& limit : launch.limits) {
        const rlimit value = {limit.value, limit.value};
        if (setrlimit(limit.resource, &value) != 0)
            _exit(unlimitedStatus);
    }
    execve(launch.argv[0], launch.argv.data(), launch.envp.data());
    _exit(unstartedStatus);
}

std::string signalName(int signal)
{
    if (signal == SIGKILL)
        return "it was killed";
    if (signal == SIGSYS)
        return "it made a system call it may not make";
    if (signal == SIGXFSZ)
        return "it tried to write a file";
    return std::string("it stopped on signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

std::string statusName(int status)
{
    if (status == unlimitedStatus)
        return "its limits could not be set";
    if (status == unstartedStatus)
        return "it could not be started";
    return "status " + std::to_string(status);
}

// Every signal blocked in the forking thread while it forks, so that none
// reaches the child's copy of the board's handlers before the child has put
// them back to their defaults.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before;
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point began)
{
    return std::chrono::duration<double>(Clock::now() - began).count();
}

std::string secondsText(int seconds)
{
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// The CPU time, user and system, a process has had so far, as /proc/PID/stat
// counts it; negative where it cannot be read.
double cpuSecondsOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    // The program's name, in parentheses, may hold spaces and parentheses
    // itself: the fields follow the last ')'.
    const size_t name = text.rfind(')');
    if (name == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(name + 1));
    // The state and ten counters come before the user and the system time, in clock ticks.
    std::string skipped;
    for (int i = 0; i < 11; ++i)
        fields >> skipped;
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return -1;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The check a verifier wrote (VerifierSide.h); throws nlohmann::json::exception
// on anything that is not one.
RunCheck runCheckFrom(const nlohmann::json& json)
{
    RunCheck check;
    check.status = json.at("status").get<int>();
    check.said = json.at("said").get<std::string>();
    check.formatVersion = json.at("formatVersion").get<int>();
    check.gameVersion = json.at("gameVersion").get<std::string>();
    check.seed = json.at("seed").get<unsigned>();
    check.autopilot = json.at("autopilot").get<bool>();
    check.missionPass = json.at("missionPass").get<int>();
    check.missionTime = json.at("missionTime").get<int>();
    check.deaths = json.at("deaths").get<int>();
    check.digest = json.value("digest", std::string());
    if (check.status < 0 || check.status > 2)
        throw nlohmann::json::other_error::create(501, "a status out of range", &json);
    if (!check.digest.empty() && (check.digest.size() != 64 || check.digest.find_first_not_of("0123456789abcdef") != std::string::npos))
        throw nlohmann::json::other_error::create(501, "a digest that is not SHA-256 in hex", &json);
    return check;
}

}

// One verifier process, running: its pipes, what it said that was not yet
// taken, and how it ended once it has. It is killed and reaped when it goes.
class VerifierProcess::Running {
public:
    // What came of waiting on the verifier for a line.
    enum class Heard { line, ended, pastCpu, pastWall, garbled, unmeasured };

    Running(pid_t pid, int input, int output) : pid(pid), toVerifier(input), fromVerifier(output) {}

    ~Running()
    {
        toVerifier.reset();
        fromVerifier.reset();
        if (!reaped) {
            kill(pid, SIGKILL);
            reap(0);
        }
    }

    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // Ready for a replay: it has said nothing unasked, and has not ended.
    bool idle()
    {
        if (!heard.empty() || fromVerifier.fd < 0)
            return false;
        pollfd output = {fromVerifier.fd, POLLIN, 0};
        return poll(&output, 1, 0) == 0;
    }

    // Writes what is sent (nothing, to hear its greeting) and waits for one
    // line, the line alone in `line`, within the deadline and the CPU time
    // from now. The writing and the reading go on at once, so that neither
    // side waits on a full pipe.
    Heard converse(const std::string& sent, Clock::time_point deadline, int cpuSeconds, std::string& line)
    {
        const double cpuBefore = cpuSecondsOf(pid);
        if (cpuBefore < 0)
            return Heard::unmeasured;
        size_t written = 0;
        auto nextCpuCheck = Clock::now() + cpuPolling;
        for (;;) {
            const size_t end = heard.find('\n');
            if (end != std::string::npos) {
                line = heard.substr(0, end);
                heard.erase(0, end + 1);
                // An answer before the replay was taken whole is out of step.
                return written == sent.size() ? Heard::line : Heard::garbled;
            }
            if (heard.size() > outputLimit)
                return Heard::garbled;
            // Its output closes as it ends: it ends before the board can reap it.
            if (fromVerifier.fd < 0 && reap(WNOHANG))
                return Heard::ended;
            const auto now = Clock::now();
            if (now >= nextCpuCheck) {
                if (cpuSecondsOf(pid) - cpuBefore > cpuSeconds)
                    return Heard::pastCpu;
                nextCpuCheck = now + cpuPolling;
            }
            if (now >= deadline)
                return Heard::pastWall;
            pollfd fds[2];
            nfds_t count = 0;
            const int output = fromVerifier.fd >= 0 ? static_cast<int>(count++) : -1;
            if (output >= 0)
                fds[output] = {fromVerifier.fd, POLLIN, 0};
            const int input = written < sent.size() ? static_cast<int>(count++) : -1;
            if (input >= 0)
                fds[input] = {toVerifier.fd, POLLOUT, 0};
            const auto wait = std::min({nextCpuCheck - now, deadline - now,
                                        output >= 0 ? Clock::duration(cpuPolling) : std::chrono::milliseconds(2)});
            const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
            if (poll(fds, count, ms) < 0 && errno != EINTR)
                return Heard::garbled;
            if (input >= 0 && fds[input].revents) {
                const ssize_t n = write(toVerifier.fd, sent.data() + written, sent.size() - written);
                if (n > 0)
                    written += static_cast<size_t>(n);
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    // It takes no more (it ended): its output says how.
                    written = sent.size();
            }
            if (output >= 0 && fds[output].revents) {
                char buffer[4096];
                const ssize_t n = read(fromVerifier.fd, buffer, sizeof buffer);
                if (n > 0)
                    heard.append(buffer, static_cast<size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    fromVerifier.reset();
            }
        }
    }

    // How it ended, in the board's words, once it has (or has been killed).
    std::string how() const
    {
        return WIFSIGNALED(status) ? signalName(WTERMSIG(status)) : statusName(WEXITSTATUS(status));
    }

    // Kills it, if it still runs, and reaps it.
    void end()
    {
        if (!reaped)
            kill(pid, SIGKILL);
        reap(0);
    }

private:
    const pid_t pid;
    Fd toVerifier, fromVerifier;
    std::string heard;
    bool reaped = false;
    int status = 0;

    // True once it is reaped (waiting for it, or not, as the options say).
    bool reap(int options)
    {
        while (!reaped) {
            const pid_t got = waitpid(pid, &status, options);
            if (got < 0 && errno == EINTR)
                continue;
            // ECHILD: nothing more to wait for.
            reaped = got == pid || got < 0;
            if (got == 0)
                break;
        }
        return reaped;
    }
};

bool readVerdict(const std::string& line, RunCheck& check, double& seconds)
{
    try {
        const nlohmann::json answer = nlohmann::json::parse(line);
        check = runCheckFrom(answer);
        seconds = answer.at("seconds").get<double>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

VerifierProcess::VerifierProcess(std::vector<std::string> command, VerifierLimits limits)
    : command(std::move(command)), limits(limits)
{
}

VerifierProcess::~VerifierProcess() = default;

Verification VerifierProcess::verify(const std::string& replay)
{
    using Heard = Running::Heard;
    Verification outcome;
    const auto began = Clock::now();
    if (running && !running->idle()) {
        // Killed from outside, say: the board's log says so, and the replay
        // goes to a verifier of its own.
        running->end();
        std::fprintf(stderr, "zozeroz-board: a verifier ended or spoke out of turn between replays (%s); another takes its place\n",
                     running->how().c_str());
        running.reset();
    }
    if (!running) {
        start(outcome.failure);
        outcome.startSeconds = secondsSince(began);
        if (!running) {
            outcome.seconds = secondsSince(began);
            return outcome;
        }
    }
    const std::string frame = std::to_string(replay.size()) + "\n" + replay;
    std::string line;
    const Heard heard = running->converse(frame, Clock::now() + std::chrono::seconds(limits.wallSeconds),
                                          limits.cpuSeconds, line);
    if (heard == Heard::line) {
        outcome.done = readVerdict(line, outcome.check, outcome.rulesSeconds);
        if (!outcome.done)
            outcome.failure = "the verifier said nothing that reads as a verdict";
    } else if (heard == Heard::pastCpu || heard == Heard::pastWall) {
        // The replay's doing: the rules ran on and on.
        outcome.overran = true;
        outcome.failure = heard == Heard::pastCpu
                              ? "the replay ran past the " + secondsText(limits.cpuSeconds) + " of CPU a verification may take"
                              : "the replay ran past the " + secondsText(limits.wallSeconds) + " a verification may take";
    } else if (heard == Heard::ended) {
        outcome.failure = "the verifier failed: " + running->how();
    } else if (heard == Heard::unmeasured) {
        outcome.failure = "the verifier's CPU time cannot be read in /proc";
    } else {
        outcome.failure = "the verifier said nothing that reads as a verdict";
    }
    if (!outcome.done)
        running.reset();
    outcome.seconds = secondsSince(began);
    return outcome;
}

void VerifierProcess::start(std::string& failure)
{
    using Heard = Running::Heard;
    if (command.empty()) {
        failure = "there is no verifier to run";
        return;
    }
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        failure = std::string("no pipe for the verifier: ") + std::strerror(errno);
        return;
    }
    Fd inRead(in[0]), inWrite(in[1]);
    if (pipe2(out, O_CLOEXEC) != 0) {
        failure = std::string("no pipe for the verifier: ") + std::strerror(errno);
        return;
    }
    Fd outRead(out[0]), outWrite(out[1]);
    const Launch launch = launchOf(command, limits);
    pid_t pid = -1;
    {
        const SignalsHeld held;
        pid = fork();
        if (pid == 0)
            becomeVerifier(launch, in[0], out[1]);
    }
    if (pid < 0) {
        failure = std::string("the verifier could not start: ") + std::strerror(errno);
        return;
    }
    fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);
    running = std::make_unique<Running>(pid, inWrite.fd, outRead.fd);
    inWrite.fd = outRead.fd = -1;
    // The child's ends are its own now.
    inRead.reset();
    outWrite.reset();

    // Its greeting says it is confined and ready; a start is the board's
    // business, so a verifier that never gets there is the board's failure.
    std::string line;
    const Heard heard = running->converse("", Clock::now() + std::chrono::seconds(limits.wallSeconds),
                                          limits.cpuSeconds, line);
    if (heard == Heard::line) {
        try {
            if (nlohmann::json::parse(line).at("ready").get<bool>())
                return;
        } catch (const nlohmann::json::exception&) {
        }
        failure = "the verifier did not say it was ready";
    } else if (heard == Heard::ended) {
        failure = "the verifier failed: " + running->how();
    } else if (heard == Heard::pastCpu || heard == Heard::pastWall) {
        failure = "the verifier did not start within " + secondsText(heard == Heard::pastCpu ? limits.cpuSeconds : limits.wallSeconds);
    } else if (heard == Heard::unmeasured) {
        failure = "the verifier's CPU time cannot be read in /proc";
    } else {
        failure = "the verifier did not say it was ready";
    }
    running.reset();
}
