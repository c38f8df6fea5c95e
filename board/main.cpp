// zozeroz-board: a public table of verified runs. Anyone uploads a replay;
// the board plays it through the game's own rules in a sandboxed verifier
// process, and a run that verifies and completes a mission takes its place.
//     zozeroz-board --listen 127.0.0.1:8850 --db board.sqlite --web build-web
//     zozeroz-board --reverify --db board.sqlite
#include "board/Routes.h"
#include "board/RunCheck.h"
#include "board/Server.h"
#include "core/Clock.h"
#include "core/Sha256.h"
#include "core/WholeFile.h"
#include "core/WholeNumber.h"
#include "replay/ReplayFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const usage =
    "usage: zozeroz-board [--listen ADDRESS:PORT] [--db FILE | --db postgresql://...] [--web FOLDER]\n"
    "                     [--verifiers N] [--uploads-per-minute N] [--verifier-seconds N]\n"
    "                     [--trust-proxy ADDRESS] [--connections-per-address N] [--max-connections N]\n"
    "                     [--response-budget BYTES] [--request-budget BYTES] [--kept-answers BYTES]\n"
    "                     [--verifier \"PROGRAM ARGS\"]\n"
    "       zozeroz-board --reverify [--db ...]\n"
    "Serves the board's page at /, its API under /api/, and the browser build of\n"
    "the game (FOLDER, as make web builds it) under /play/.\n"
    "  --verifiers N                verifier processes, each verifying upload after upload (by\n"
    "                               default, and at most, one for each processor the board may run on)\n"
    "  --verifier-seconds N         CPU time one replay's verification may take (10), and three\n"
    "                               times that in wall time, at least 10 seconds\n"
    "  --trust-proxy ADDRESS        a reverse proxy at ADDRESS: on its connections alone, the\n"
    "                               client is the address its X-Forwarded-For names\n"
    "  --connections-per-address N  connections one address (an IPv6 /64) may hold at once\n"
    "                               (by default an eighth of the connections, at least 16)\n"
    "  --max-connections N          connections at once (by default, what the open-file limit allows)\n"
    "  --response-budget BYTES      answers held at once for clients still reading them (64 MiB)\n"
    "  --request-budget BYTES       upload bodies held at once, read or being read (64 MiB)\n"
    "  --kept-answers BYTES         answers to reads kept, compressed, until a run is stored (16 MiB)\n"
    "  --verifier \"PROGRAM ARGS\"    a test aid: verify with another program than the\n"
    "                               zozeroz-board-verifier beside this one\n"
    "Environment:\n"
    "  ZOZEROZ_NOW=SECONDS          for tests and reproducible runs: the moment the board starts at,\n"
    "                               in whole seconds since 1970 (UTC), which names the day's daily\n"
    "                               table and the uploads' moments; its clock runs on from there\n";

int number(const std::string& option, const std::string& text, int low, int high)
{
    long long value = 0;
    if (!readWholeNumber(text, high, value) || value < low)
        throw Usage(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(value);
}

// The board's verifier, zozeroz-board-verifier: the program beside this one,
// wherever the two are installed, so that a board never verifies with
// another build's rules.
std::vector<std::string> verifierBeside()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        throw std::runtime_error("cannot find this program, to find its verifier beside it");
    const std::string self(path, static_cast<size_t>(n));
    const std::string verifier = self.substr(0, self.rfind('/') + 1) + "zozeroz-board-verifier";
    if (access(verifier.c_str(), X_OK) != 0)
        throw std::runtime_error("no verifier beside the board: " + verifier + " (" + std::strerror(errno) +
                                 "); install zozeroz-board-verifier with it, or name another with --verifier");
    return {verifier};
}

// The processors the board may run on (its affinity, which taskset and
// systemd's CPUAffinity set), not the machine's: one verifier each, since a
// verifier that had no processor of its own would only wait for one.
int processorsToRunOn()
{
    for (int count = CPU_SETSIZE; count <= (1 << 20); count *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(count), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(count);
        if (sched_getaffinity(0, bytes, set.get()) == 0)
            return std::max(1, CPU_COUNT_S(bytes, set.get()));
        // EINVAL: the kernel counts more processors than the set holds.
        if (errno != EINVAL)
            break;
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The words of a command written with spaces between them.
std::vector<std::string> commandWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// --reverify: every stored run through the rules of this board, in one
// verifier process as an upload is (a new one after a run that ends it). A run that no longer verifies (or is found to be the
// autopilot's, or a copy of a run stored before it) leaves the table with a
// note and stays downloadable; one that verifies again comes back. A run
// whose time the rules now count otherwise (a pause counts since replays of
// version 3) takes the new time and says so, and every run that verifies
// takes its digest and its replay as the game writes it now.
int reverify(const BoardSettings& settings)
{
    std::unique_ptr<Store> store = openStore(settings.database, true);
    store->migrate();
    VerifierProcess verifier(settings.verifier, settings.limits);
    int listed = 0, dropped = 0;
    for (long long id : store->ids()) {
        const std::optional<StoredRun> run = store->run(id);
        const std::optional<KeptReplay> kept = store->replay(id);
        if (!run || !kept)
            continue;
        const std::optional<std::string> replay = kept->plain();
        if (!replay) {
            std::printf("run %lld is kept in bytes that do not decompress: left as it is\n", id);
            continue;
        }
        const Verification v = verifier.verify(*replay);
        std::string why;
        if (!v.done)
            why = v.failure;
        else if (v.check.status != 0)
            why = v.check.said;
        else if (v.check.missionPass != run->missionPass)
            why = "the mission is no longer completed as it was";
        else if (v.check.autopilot)
            why = "the autopilot flew it";
        const std::string rewritten = why.empty() ? rewrittenReplay(*replay, v.check) : "";
        if (why.empty() && (rewritten.empty() || v.check.digest.empty()))
            why = "it cannot be read again";
        if (why.empty()) {
            const std::optional<long long> first = store->runWithDigest(v.check.digest);
            if (first && *first != id)
                why = "it is the same run as run " + std::to_string(*first);
        }
        const bool verifies = why.empty();
        if (verifies) {
            if (v.check.missionTime != run->time)
                std::printf("run %lld takes the time %s, not %s: a pause counts\n", id,
                            missionTime(v.check.missionTime).c_str(), missionTime(run->time).c_str());
            store->rewrite(id, v.check.missionTime, v.check.digest, rewritten, sha256Hex(rewritten));
        }
        if (verifies != run->listed)
            store->setListed(id, verifies, verifies ? "" : "no longer verifies under zozeroz " ZOZEROZ_VERSION ": " + why);
        (verifies ? listed : dropped) += 1;
        if (!verifies)
            std::printf("run %lld no longer verifies: %s\n", id, why.c_str());
    }
    std::printf("reverified %d runs: %d on the table, %d no longer verify\n", listed + dropped, listed, dropped);
    return 0;
}

}

int main(int argc, char** argv)
{
    try {
        BoardSettings settings;
        const int processors = processorsToRunOn();
        settings.verifiers = processors;
        bool reverifying = false;
        int maxConnections = 0;
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            const bool takesValue = option == "--listen" || option == "--db" || option == "--web" ||
                                    option == "--verifiers" || option == "--uploads-per-minute" ||
                                    option == "--verifier-seconds" || option == "--verifier" ||
                                    option == "--trust-proxy" || option == "--connections-per-address" ||
                                    option == "--max-connections" || option == "--response-budget" ||
                                    option == "--request-budget" || option == "--kept-answers";
            if (takesValue && i + 1 >= argc)
                throw Usage(option + " needs a value");
            const std::string value = takesValue ? argv[++i] : "";
            if (option == "--help") {
                std::fputs(usage, stdout);
                return 0;
            } else if (option == "--listen") {
                const size_t colon = value.rfind(':');
                if (colon == std::string::npos)
                    throw Usage("--listen takes ADDRESS:PORT, such as 127.0.0.1:8850");
                settings.listenAddress = value.substr(0, colon);
                settings.port = static_cast<unsigned short>(number("--listen's port", value.substr(colon + 1), 0, 65535));
            } else if (option == "--db") {
                settings.database = value;
            } else if (option == "--web") {
                settings.webFolder = value;
            } else if (option == "--verifiers") {
                settings.verifiers = number(option, value, 1, processors);
            } else if (option == "--uploads-per-minute") {
                settings.uploadsPerMinute = number(option, value, 1, 1000000);
            } else if (option == "--verifier-seconds") {
                settings.limits.cpuSeconds = number(option, value, 1, 3600);
                // Room for a machine that is busy with more than verifying.
                settings.limits.wallSeconds = std::max(settings.limits.cpuSeconds * 3, 10);
            } else if (option == "--verifier") {
                // Another program to verify with, and its arguments: for tests
                // that need a verifier that fails, or rules that changed.
                settings.verifier = commandWords(value);
                if (settings.verifier.empty())
                    throw Usage("--verifier takes a program, with its arguments separated by spaces");
            } else if (option == "--trust-proxy") {
                boost::system::error_code ec;
                boost::asio::ip::make_address(value, ec);
                if (ec)
                    throw Usage("--trust-proxy takes an IP address, such as 127.0.0.1");
                settings.trustedProxy = value;
            } else if (option == "--connections-per-address") {
                settings.connectionsPerAddress = number(option, value, 1, 1000000);
            } else if (option == "--max-connections") {
                maxConnections = number(option, value, 1, 1000000);
            } else if (option == "--response-budget") {
                settings.responseBudget = static_cast<size_t>(number(option, value, 1, INT_MAX));
            } else if (option == "--request-budget") {
                settings.requestBudget = static_cast<size_t>(number(option, value, 1, INT_MAX));
            } else if (option == "--kept-answers") {
                settings.keptBytes = static_cast<size_t>(number(option, value, 0, INT_MAX));
            } else if (option == "--reverify") {
                reverifying = true;
            } else {
                throw Usage("unknown option \"" + option + "\"");
            }
        }
        if (settings.verifier.empty())
            settings.verifier = verifierBeside();
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reserves more address space than any limit would allow.
        settings.limits.memoryBytes = RLIM_INFINITY;
#endif
        // A client that goes away mid-answer, or a verifier that ends before
        // taking its replay, is an error where it happens, not the board's end.
        std::signal(SIGPIPE, SIG_IGN);
        if (reverifying)
            return reverify(settings);
        // The board's clock starts as it does, and a ZOZEROZ_NOW it cannot
        // read is named before it listens rather than at its first upload.
        clockNow();
        // Every connection is an open file: as many as the system lets the board hold.
        const long long openFiles = raiseOpenFileLimit();
        settings.maxConnections = maxConnections > 0 ? maxConnections : connectionCap(openFiles, settings.verifiers);
        openStore(settings.database, true)->migrate();
        BoardServer server(settings);
        server.start();
        std::printf("zozeroz-board: %d verifier processes at most, each started when first needed: %s\n",
                    settings.verifiers, settings.verifier.front().c_str());
        std::printf("zozeroz-board: listening on http://%s:%u/\n", settings.listenAddress.c_str(), server.port());
        std::fflush(stdout);
        server.run();
        std::printf("zozeroz-board: stopped\n");
        return 0;
    } catch (const Usage& e) {
        std::fprintf(stderr, "zozeroz-board: %s\n%s", e.what(), usage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zozeroz-board: %s\n", e.what());
        return 1;
    }
}
