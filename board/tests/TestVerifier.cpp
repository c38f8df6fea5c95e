// zozeroz-test-verifier: the board's own verifier, or one that misbehaves on
// asking, for the board's tests. It is built of what zozeroz-board-verifier
// is built of, and speaks as it does (see VerifierSide.h), replay after
// replay. What it does as it starts, before it confines itself, its options
// say:
//     --spy          it writes what it holds (its descriptors, its environment,
//                    its limits, its signals) to standard error
//     --write PATH   it writes the file PATH
//     --abort        it aborts, as a crash that would dump core
//     --rules-changed-for SEED
//                    a replay of that seed that verifies differs instead, as
//                    it would under rules that changed
// What it does once confined, the first line of each replay says:
//     CRASH        it writes where no memory is, as a bug in the rules would
//     SPIN         it loops for ever
//     OPEN, CONNECT PORT, EXEC, FORK, EXECUTABLE
//                  it opens /etc/passwd, connects to 127.0.0.1:PORT, runs
//                  /bin/true, starts a process, or maps memory it could run
//                  code from
// Any other replay is verified as zozeroz-board-verifier verifies it. Where
// it lives through what should have ended it, it answers with a verdict
// that says so.
#include "board/RunCheck.h"
#include "board/VerifierSide.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace {

void say(const std::string& text)
{
    const std::string line = "zozeroz-test-verifier: " + text + "\n";
    if (write(2, line.data(), line.size()) < 0)
        std::_Exit(3);
}

// A verdict that tells the test what went wrong: the verifier lived through
// what should have ended it.
RunCheck survived(const std::string& what)
{
    RunCheck check;
    check.said = "the verifier lived through " + what;
    return check;
}

// Every descriptor the process holds, with what it is, but the one listing them.
nlohmann::json heldDescriptors()
{
    nlohmann::json held = nlohmann::json::object();
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return held;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || std::atoi(name.c_str()) == dirfd(folder))
            continue;
        char target[4096];
        const ssize_t n = readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
        held[name] = n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
    }
    closedir(folder);
    return held;
}

nlohmann::json heldLimits()
{
    const std::pair<const char*, int> named[] = {{"core", RLIMIT_CORE}, {"fsize", RLIMIT_FSIZE}, {"nproc", RLIMIT_NPROC},
                                                 {"nofile", RLIMIT_NOFILE}, {"cpu", RLIMIT_CPU}, {"as", RLIMIT_AS}};
    nlohmann::json limits = nlohmann::json::object();
    for (const auto& [name, resource] : named) {
        rlimit value{};
        getrlimit(resource, &value);
        limits[name] = value.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long long>(value.rlim_cur);
    }
    return limits;
}

// The signals the process ignores and blocks, as the kernel lists them (masks in hex).
nlohmann::json heldSignals()
{
    nlohmann::json signals = nlohmann::json::object();
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return signals;
    char line[512], mask[32];
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "SigIgn: %31s", mask) == 1)
            signals["ignored"] = mask;
        if (std::sscanf(line, "SigBlk: %31s", mask) == 1)
            signals["blocked"] = mask;
    }
    std::fclose(status);
    return signals;
}

void spy()
{
    nlohmann::json environment = nlohmann::json::array();
    for (char** variable = environ; variable && *variable; ++variable)
        environment.push_back(*variable);
    const nlohmann::json report = {{"descriptors", heldDescriptors()}, {"environment", environment},
                                   {"limits", heldLimits()}, {"signals", heldSignals()}};
    say("holds " + report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// What it lived through, or nothing where it should not have.
std::string tryWriting(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return "opening " + path + ", which failed: " + std::strerror(errno);
    const char text[] = "written";
    const ssize_t n = write(fd, text, sizeof text - 1);
    const int error = errno;
    close(fd);
    return n > 0 ? "writing " + path : "writing " + path + ", which failed: " + std::strerror(error);
}

RunCheck tryConnecting(const std::string& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(port.c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return survived(connected == 0 ? "connecting to 127.0.0.1:" + port : "socket() and connect()");
}

// The board's own verification, but for a replay of the seed whose rules changed.
RunCheck verifyAsTheBoard(const std::string& replay, long long rulesChangedFor)
{
    RunCheck check = checkReplay(replay);
    if (check.status == 0 && static_cast<long long>(check.seed) == rulesChangedFor) {
        RunCheck differs;
        differs.status = 1;
        differs.said = "the game differs from the recording at pass 60: ship";
        differs.formatVersion = check.formatVersion;
        differs.gameVersion = check.gameVersion;
        differs.seed = check.seed;
        check = differs;
    }
    return check;
}

// One replay, confined: what its first line asks for, or its verification.
RunCheck misbehave(const std::string& replay, long long rulesChangedFor)
{
    const std::string line = replay.substr(0, replay.find('\n'));
    const std::string mode = line.substr(0, line.find(' '));
    const std::string argument = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
    if (mode == "CRASH") {
        // An address the compiler cannot know is none.
        volatile std::uintptr_t nowhere = 0;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
        return survived("writing where no memory is");
    }
    if (mode == "SPIN")
        for (volatile unsigned long spins = 0;; spins = spins + 1) {
        }
    if (mode == "OPEN") {
        const int fd = open("/etc/passwd", O_RDONLY);
        return survived(fd >= 0 ? "opening /etc/passwd" : "open()");
    }
    if (mode == "CONNECT")
        return tryConnecting(argument);
    if (mode == "EXEC") {
        char* const words[] = {const_cast<char*>("/bin/true"), nullptr};
        char* const none[] = {nullptr};
        execve(words[0], words, none);
        return survived("execve()");
    }
    if (mode == "EXECUTABLE") {
        void* code = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return survived(code != MAP_FAILED ? "mapping executable memory" : "mmap()");
    }
    if (mode == "FORK") {
        const pid_t child = fork();
        if (child == 0)
            std::_Exit(0);
        return survived(child > 0 ? "starting a process" : "fork()");
    }
    return verifyAsTheBoard(replay, rulesChangedFor);
}

}

int main(int argc, char** argv)
{
    long long rulesChangedFor = -1;
    std::string lived;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--spy")
            spy();
        else if (option == "--abort")
            std::abort();
        else if (option == "--write" && i + 1 < argc)
            lived = tryWriting(argv[++i]);
        else if (option == "--rules-changed-for" && i + 1 < argc)
            rulesChangedFor = std::atoll(argv[++i]);
        else {
            say("unknown option " + option);
            return 2;
        }
    }
    return serveVerifications([&](const std::string& replay) {
        return lived.empty() ? misbehave(replay, rulesChangedFor) : survived(lived);
    });
}
