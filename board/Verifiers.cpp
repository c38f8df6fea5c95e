#include "board/Verifiers.h"

#include "board/Confine.h"
#include "board/Routes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Pipes closed on every path, in a process that forks.
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

// What the verifier may write: one line of JSON.
const size_t outputLimit = 1 << 16;

// The board's environment variables a verifier is given, by name: none. The
// rules read no variable, and the board's own (a database's password in
// PGPASSWORD, say) are no business of a replay's.
constexpr std::array<const char*, 0> keptVariables = {};

// How a verifier that never ran its own code ended, between fork and exec.
const int unlimitedStatus = 126;
const int unstartedStatus = 127;

// One resource limit of a verifier's process.
struct Limit {
    int resource;
    rlim_t value;
    // The hard limit: the same but for the CPU time, where SIGXCPU at the
    // value warns a second before SIGKILL at this.
    rlim_t hard;
};

std::vector<Limit> verifierLimits(const VerifierLimits& limits)
{
    const rlim_t cpu = static_cast<rlim_t>(limits.cpuSeconds);
    std::vector<Limit> all = {
        // SIGXCPU at the limit, SIGKILL a second later for a verifier that ignores it.
        {RLIMIT_CPU, cpu, cpu + 1},
        // A crash dumps no core: a verifier's memory is nobody's to keep, and no disk fills with it.
        {RLIMIT_CORE, 0, 0},
        // No file written; writing one ends the verifier with SIGXFSZ.
        {RLIMIT_FSIZE, 0, 0},
        // No process started. Root is not held by this: the system call filter is.
        {RLIMIT_NPROC, 0, 0},
        // Few descriptors: the loader opens the libraries one at a time, and
        // nothing else is opened before the verifier confines itself.
        {RLIMIT_NOFILE, 16, 16},
    };
    if (limits.memoryBytes != static_cast<long long>(RLIM_INFINITY)) {
        const rlim_t memory = static_cast<rlim_t>(limits.memoryBytes);
        all.push_back({RLIMIT_AS, memory, memory});
    }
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

// The child's side of the fork, up to the verifier's own code: it never returns.
[[noreturn]] void becomeVerifier(const Launch& launch, int input, int output)
{
    // No signal ignored or handled as the board handles it (an ignored
    // SIGPIPE would outlive the exec), then none blocked.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A verifier ends with the board that started it (with the thread that
    // forked it, to be exact: a worker, which lives as long as the board).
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
        const rlimit value = {limit.value, limit.hard};
        if (setrlimit(limit.resource, &value) != 0)
            _exit(unlimitedStatus);
    }
    execve(launch.argv[0], launch.argv.data(), launch.envp.data());
    _exit(unstartedStatus);
}

std::string signalName(int signal)
{
    if (signal == SIGXCPU)
        return "it ran past its CPU time";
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

}

Verification verifyInProcess(const std::vector<std::string>& command, const std::string& replay,
                             const VerifierLimits& limits)
{
    Verification outcome;
    const auto began = std::chrono::steady_clock::now();
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        outcome.failure = std::string("no pipe for the verifier: ") + std::strerror(errno);
        return outcome;
    }
    Fd inRead{in[0]}, inWrite{in[1]};
    if (pipe2(out, O_CLOEXEC) != 0) {
        outcome.failure = std::string("no pipe for the verifier: ") + std::strerror(errno);
        return outcome;
    }
    Fd outRead{out[0]}, outWrite{out[1]};
    if (command.empty()) {
        outcome.failure = "there is no verifier to run";
        return outcome;
    }
    const Launch launch = launchOf(command, limits);
    pid_t pid = -1;
    {
        const SignalsHeld held;
        pid = fork();
        if (pid == 0)
            becomeVerifier(launch, in[0], out[1]);
    }
    if (pid < 0) {
        outcome.failure = std::string("the verifier could not start: ") + std::strerror(errno);
        return outcome;
    }
    inRead.reset();
    outWrite.reset();
    fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);

    // Feeds the replay in and reads the check out at once, so that neither
    // side waits on a full pipe, until the verifier closes its output or its
    // time is up.
    const auto deadline = began + std::chrono::seconds(limits.wallSeconds);
    std::string said;
    size_t written = 0;
    bool overran = false;
    if (replay.empty())
        inWrite.reset();
    while (outRead.fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            overran = true;
            break;
        }
        pollfd fds[2] = {{outRead.fd, POLLIN, 0}, {inWrite.fd, POLLOUT, 0}};
        const int ready = poll(fds, inWrite.fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            break;
        if (inWrite.fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inWrite.fd, replay.data() + written, replay.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if ((n < 0 && errno != EAGAIN) || written == replay.size())
                inWrite.reset();
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = read(outRead.fd, buffer, sizeof buffer);
            if (n > 0 && said.size() < outputLimit)
                said.append(buffer, static_cast<size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                outRead.reset();
        }
    }
    if (overran)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (overran) {
        outcome.overran = true;
        outcome.failure = "the verifier ran past its " + std::to_string(limits.wallSeconds) + " seconds and was stopped";
        return outcome;
    }
    if (WIFSIGNALED(status)) {
        outcome.overran = WTERMSIG(status) == SIGXCPU;
        outcome.failure = "the verifier failed: " + signalName(WTERMSIG(status));
        return outcome;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.failure = "the verifier failed: " + statusName(WEXITSTATUS(status));
        return outcome;
    }
    try {
        outcome.check = runCheckFrom(nlohmann::json::parse(said));
        outcome.done = true;
    } catch (const nlohmann::json::exception&) {
        outcome.failure = "the verifier said nothing that reads as a verdict";
    }
    return outcome;
}

VerifierInput readVerifierInput()
{
    // read(2) itself, not stdio: a stream left holding unread bytes would
    // seek back at exit, a call the confinement refuses.
    VerifierInput input;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return input;
        if (n == 0)
            break;
        input.bytes.append(buffer, static_cast<size_t>(n));
        if (input.bytes.size() > uploadLimit)
            return input;
    }
    input.whole = true;
    return input;
}

bool checkConfined(const VerifierInput& input, RunCheck& check, std::string& why)
{
    if (!input.whole) {
        check = RunCheck();
        check.said = input.bytes.size() > uploadLimit ? "the replay is larger than the board takes"
                                                      : "the replay could not be read";
    } else if (input.bytes.empty()) {
        // Nothing to be wary of; and the reader reads an empty replay from
        // /dev/null, which a confined verifier could not open.
        check = checkReplay(input.bytes);
    }
    if (!confineVerifier(why))
        return false;
    if (input.whole && !input.bytes.empty()) {
        try {
            check = checkReplay(input.bytes);
        } catch (const std::bad_alloc&) {
            check = RunCheck();
            check.said = "the replay needs more memory than the board gives a verification";
        }
    }
    return true;
}

bool writeVerdict(const RunCheck& check)
{
    const std::string line =
        toJson(check).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = write(1, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}
