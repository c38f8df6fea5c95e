// The program's clock, which ZOZEROZ_NOW sets for the tests and for runs that
// must come out the same.
#include "Process.h"
#include "Support.h"

#include "core/Clock.h"
#include "core/Report.h"
#include "replay/Daily.h"

#include <filesystem>
#include <fstream>

namespace {

// Every day and moment the program takes from the system goes through the
// clock, so that ZOZEROZ_NOW holds for all of them: no other source of the
// game, the program, the board, the tools or the tests reads the system's
// calendar clock, and no test passes or fails by the day it runs.
TEST(Clock, NoSourceButTheClockReadsTheSystemsDayOrMoment)
{
    namespace fs = std::filesystem;
    const char* const readings[] = {"std::time(", "time(nullptr", "time(NULL", "time(0)", "system_clock", "gettimeofday",
                                    "CLOCK_REALTIME"};
    int filesRead = 0;
    for (const char* folder : {"core", "player", "aliens", "game", "replay", "app", "board", "web", "tools", "tests"})
        for (const auto& entry : fs::directory_iterator(fs::path(sourceRoot) / folder)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp") ||
                path == fs::path(sourceRoot) / "core/Clock.cpp" || path == fs::path(sourceRoot) / "tests/ClockTest.cpp")
                continue;
            std::ifstream source(path);
            ++filesRead;
            std::string line;
            for (int number = 1; std::getline(source, line); ++number)
                for (const char* reading : readings)
                    EXPECT_EQ(std::string::npos, line.find(reading)) << path << ":" << number << ": " << line;
        }
    EXPECT_GT(filesRead, 0);
}

TEST(Clock, ZozerozNowIsWholeSecondsSince1970UpToTheLastSecondOfTheYear9999)
{
    struct Case {
        const char* text;
        bool read;
        long long moment;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"1797422400", true, 1797422400},
        {"01797422400", true, 1797422400},
        {"253402300799", true, latestNow},
        {"253402300800", false, 0},
        {"99999999999999999999", false, 0},
        {"9223372036854775808", false, 0},
        {"-1", false, 0},
        {"+1797422400", false, 0},
        {" 1797422400", false, 0},
        {"1797422400 ", false, 0},
        {"1797422400\n", false, 0},
        {"1797422400x", false, 0},
        {"1797422400.5", false, 0},
        {"1e9", false, 0},
        {"0x6b22a6c0", false, 0},
        {"2026-12-16", false, 0},
        {"\xd9\xa1\xd9\xa2", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        std::time_t moment = -1;
        EXPECT_EQ(c.read, readNow(c.text, moment)) << quoted(c.text);
        if (c.read) {
            EXPECT_EQ(c.moment, static_cast<long long>(moment)) << c.text;
        }
    }
    EXPECT_EQ("9999-12-31T23:59:59Z", utcMoment(static_cast<std::time_t>(latestNow)));
}

// The game as a player starts it: the day of --records --daily is the one
// ZOZEROZ_NOW names, and a value it cannot read is named in one warning and
// the system's clock names the day instead.
TEST(Clock, TheGameTakesItsDayFromZozerozNowAndRefusesAnyOtherValueWithOneWarning)
{
    struct Case {
        const char* value;  // nullptr: not set at all
        const char* day;    // nullptr: the system clock's, whichever it is
    };
    const Case cases[] = {
        {"1797422400", "2026-12-16"},
        {"1797465599", "2026-12-16"},
        {"1797465600", "2026-12-17"},
        {"0", "1970-01-01"},
        {"253402300799", "9999-12-31"},
        {nullptr, nullptr},
        {"", nullptr},
        {"-1", nullptr},
        {"253402300800", nullptr},
        {"1797422400 ", nullptr},
        {"tomorrow", nullptr},
        {"\x1b[31m1797422400", nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string setting = c.value ? "env 'ZOZEROZ_NOW=" + std::string(c.value) + "'" : "env -u ZOZEROZ_NOW";
        const std::string errors = dir.path() + "/errors.txt";
        const std::string said = commandOutput(setting + " XDG_DATA_HOME=" + dir.path() + " " + ZOZEROZ_BINARY +
                                               " --records --daily 2>" + errors + "; echo status $?");
        const std::string what = c.value ? quoted(c.value) : "unset";
        const std::string start = "No records of today's daily run (", end = ") yet.\nstatus 0\n";
        const size_t close = said.find(end, start.size());
        ASSERT_EQ(0u, said.find(start)) << what << ": " << said;
        ASSERT_EQ(said.size(), close + end.size()) << what << ": " << said;
        const std::string day = said.substr(start.size(), close - start.size());
        EXPECT_TRUE(isDay(day)) << what << ": " << said;
        if (c.day) {
            EXPECT_EQ(c.day, day) << what;
        }
        const bool refused = c.value && !c.day;
        EXPECT_EQ(refused ? "zozeroz: warning: ZOZEROZ_NOW is " + quoted(c.value) +
                                ", not whole seconds since 1970 from 0 to 253402300799; the system's clock is used\n"
                          : "",
                  commandOutput("cat " + errors))
            << what;
    }
}

}
