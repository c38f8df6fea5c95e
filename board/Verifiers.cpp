#include "board/Verifiers.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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

std::string signalName(int signal)
{
    if (signal == SIGXCPU)
        return "it ran past its CPU time";
    if (signal == SIGKILL)
        return "it was killed";
    return std::string("it stopped on signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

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
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        outcome.failure = std::string("the verifier could not start: ") + std::strerror(errno);
        return outcome;
    }
    if (pid == 0) {
        // Only what is safe between fork and exec in a process with threads.
        // SIGXCPU at the limit, SIGKILL a second later for a verifier that ignores it.
        const rlimit cpu = {static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 1)};
        const rlimit memory = {static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
        setrlimit(RLIMIT_CPU, &cpu);
        if (limits.memoryBytes != static_cast<long long>(RLIM_INFINITY))
            setrlimit(RLIMIT_AS, &memory);
        if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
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
        outcome.failure = "the verifier failed with status " + std::to_string(WEXITSTATUS(status));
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
