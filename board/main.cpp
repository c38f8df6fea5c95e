// zozeroz-board: a public table of verified runs. Anyone uploads a replay;
// the board plays it through the game's own rules in a process of its own,
// and a run that verifies and completes a mission takes its place.
//     zozeroz-board --listen 127.0.0.1:8850 --db board.sqlite --web build-web
//     zozeroz-board --reverify --db board.sqlite
#include "board/Routes.h"
#include "board/RunCheck.h"
#include "board/Server.h"
#include "core/WholeFile.h"
#include "core/WholeNumber.h"

#include <climits>
#include <cstdio>
#include <iostream>
#include <iterator>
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
    "       zozeroz-board --reverify [--db ...]\n"
    "Serves the board's page at /, its API under /api/, and the browser build of\n"
    "the game (FOLDER, as make web builds it) under /play/.\n";

int number(const std::string& option, const std::string& text, int low, int high)
{
    long long value = 0;
    if (!readWholeNumber(text, high, value) || value < low)
        throw Usage(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(value);
}

// The verifier: this very program, asked to read one replay on its input.
std::vector<std::string> selfVerifier()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        throw std::runtime_error("cannot find this program to run its verifier");
    return {std::string(path, static_cast<size_t>(n)), "--verify-stdin"};
}

// --verify-stdin: one replay in, its check out, as one line of JSON.
int verifyStdin()
{
    std::string bytes;
    RunCheck check;
    if (readWholeFile(stdin, uploadLimit, bytes))
        check = checkReplay(bytes);
    else
        check.said = bytes.size() > uploadLimit ? "the replay is larger than the board takes" : "the replay could not be read";
    std::printf("%s\n", toJson(check).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
}

// --reverify: every stored run through the rules of this board, each in a
// process of its own. A run that no longer verifies leaves the table with a
// note and stays downloadable; one that verifies again comes back.
int reverify(const BoardSettings& settings)
{
    std::unique_ptr<Store> store = openStore(settings.database);
    store->migrate();
    int listed = 0, dropped = 0;
    for (long long id : store->ids()) {
        const std::optional<StoredRun> run = store->run(id);
        const std::optional<std::string> replay = store->replay(id);
        if (!run || !replay)
            continue;
        const Verification v = verifyInProcess(settings.verifier, *replay, settings.limits);
        std::string why;
        if (!v.done)
            why = v.failure;
        else if (v.check.status != 0)
            why = v.check.said;
        else if (v.check.missionPass != run->missionPass || v.check.missionTime != run->time)
            why = "the mission is no longer completed as it was";
        const bool verifies = why.empty();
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
        settings.verifiers = std::max(1u, std::thread::hardware_concurrency());
        bool reverifying = false;
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            const bool takesValue = option == "--listen" || option == "--db" || option == "--web" ||
                                    option == "--verifiers" || option == "--uploads-per-minute" ||
                                    option == "--verifier-seconds" || option == "--verifier";
            if (takesValue && i + 1 >= argc)
                throw Usage(option + " needs a value");
            const std::string value = takesValue ? argv[++i] : "";
            if (option == "--verify-stdin")
                return verifyStdin();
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
                const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
                settings.verifiers = number(option, value, 1, cores);
            } else if (option == "--uploads-per-minute") {
                settings.uploadsPerMinute = number(option, value, 1, 1000000);
            } else if (option == "--verifier-seconds") {
                settings.limits.cpuSeconds = number(option, value, 1, 3600);
                settings.limits.wallSeconds = settings.limits.cpuSeconds * 3;
            } else if (option == "--verifier") {
                // Another program to verify with: for tests that need a verifier that fails.
                settings.verifier = {value};
            } else if (option == "--reverify") {
                reverifying = true;
            } else {
                throw Usage("unknown option \"" + option + "\"");
            }
        }
        if (settings.verifier.empty())
            settings.verifier = selfVerifier();
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reserves more address space than any limit would allow.
        settings.limits.memoryBytes = RLIM_INFINITY;
#endif
        if (reverifying)
            return reverify(settings);
        openStore(settings.database)->migrate();
        BoardServer server(settings);
        server.start();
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
