/*
 * Starts programs as child processes and watches them from the tests. Process::start forks and
 * execs, and the pid it returns is what waitFor, running and terminate work on. The free functions
 * run shell commands, poll a condition against a deadline, and set up and read the pass counter's
 * file.
 */
#include "Process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Failures in the child can only be told through its exit status: 126 when the folder or an output
// file cannot be set up, 127 when the program cannot be run.
Process Process::start(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::vector<std::string>& env, const std::string& errorFile,
                       const std::string& outputFile)
{
    Process p;
    p.pid = fork();
    if (p.pid == 0) {
        // The folder is changed first, so relative file names and a relative program path are
        // looked up in it. _exit leaves without running the parent's exit handlers or flushing its
        // copied buffers.
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        for (const auto& [file, stream] : {std::make_pair(&errorFile, 2), std::make_pair(&outputFile, 1)}) {
            if (file->empty())
                continue;
            const int fd = open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, stream) < 0)
                _exit(126);
            close(fd);
        }
        // putenv keeps the pointer rather than a copy; the strings in env last until execv.
        for (const std::string& setting : env)
            putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv returns only when it has failed.
        execv(args[0], args.data());
        _exit(127);
    }
    return p;
}

// Polls about every 10 ms, and at least once even for a time of 0.
int Process::waitFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The child has been reaped and its number may be reused, so it is forgotten; running
            // and terminate then do nothing with it.
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

bool Process::running()
{
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

void Process::terminate()
{
    // kill with -1 would signal every process it may reach.
    if (pid > 0)
        kill(pid, SIGTERM);
}

std::string commandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    // A line longer than the buffer comes in pieces, which join up again in out.
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    return out;
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is asked before the clock, so one that already holds succeeds even with no
    // time allowed.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::vector<std::string> passCounting(const std::string& file)
{
    return {"LD_PRELOAD=" ZOZEROZ_PASSCOUNT, "PASSCOUNT_FILE=" + file, "PASSCOUNT_LIVE=1",
            // The counter is loaded ahead of the sanitizers' runtime in a sanitized game.
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

long passesCounted(const std::string& file)
{
    // A file not there yet, or holding no number yet, counts as 0, so this can be polled while the
    // program starts.
    long passes = 0;
    if (FILE* in = std::fopen(file.c_str(), "r")) {
        if (std::fscanf(in, "%ld", &passes) != 1)
            passes = 0;
        std::fclose(in);
    }
    return passes;
}
