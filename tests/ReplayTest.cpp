#include "Process.h"
#include "Support.h"

#include "game/Autopilot.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

// A replay written to a temporary file, as the game would find it.
std::string writeFile(const TempDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A key pressed on a pass.
struct Press {
    int pass;
    SDLKey key;
};

// A short run recorded as the game's loop records one: the autopilot flies
// from the title for the given passes, with the given keys pressed on their
// passes, and the last pass takes Escape.
std::string recordedRun(unsigned seed, int passes, std::vector<Press> presses = {})
{
    presses.push_back({passes - 1, SDLK_ESCAPE});
    srand(seed);
    Game game;
    started = paused = missionComplete = false;
    giveFirstRock(game);
    Recorder recorder;
    recorder.begin(seed);
    Autopilot pilot;
    for (int pass = 0; pass < passes; ++pass) {
        PassInput input = pilot.play(game);
        for (const Press& press : presses)
            if (press.pass == pass)
                input = keyInput(press.key, true, ShipKeys{});
        runUndrawnPass(game, input);
        recorder.afterPass(game, pass, input);
    }
    recorder.finish(game, RunEnding::Escape);
    started = paused = missionComplete = false;
    return recorder.text();
}

int verifyText(const std::string& text, std::string& verdict)
{
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    Replay replay;
    const bool read = readReplay(in, replay, verdict);
    std::fclose(in);
    const int status = read ? verifyReplay(replay, verdict) : 2;
    started = paused = missionComplete = false;
    return status;
}

TEST(Replay, ARecordedRunVerifiesAndAnEditedEventFailsAtTheNextChecksum)
{
    const std::string text = recordedRun(11, 3000, {{1500, SDLK_p}, {1800, SDLK_p}});
    std::string verdict;
    ASSERT_EQ(0, verifyText(text, verdict)) << verdict;
    EXPECT_EQ(0u, verdict.find("3000 passes, ended by escape, 0 missions completed, 0 deaths, ")) << verdict;

    // The pause is taken away: from the first checksum after it, the game differs.
    std::string edited = text;
    const size_t pause = edited.find("\n1500 down p ");
    ASSERT_NE(std::string::npos, pause);
    edited.replace(pause + 6, 6, "down other");
    EXPECT_EQ(1, verifyText(edited, verdict));
    EXPECT_NE(std::string::npos, verdict.find("differs from the recording at pass 1560: ")) << verdict;
    EXPECT_NE(std::string::npos, verdict.find("flags")) << verdict;
}

TEST(Replay, TheGoldenReplaysVerifyInProcessAsTheyDoFromTheCommandLine)
{
    for (const char* name : {"won-seed-4.zzr", "deaths-and-pauses.zzr"}) {
        std::string verdict;
        EXPECT_EQ(0, verifyText(readWhole(std::string(sourceRoot) + "/tests/replays/" + name), verdict))
            << name << ": " << verdict;
    }
}

// The run is kept where the player finds it, a won mission under a name of
// its own, and a folder that cannot be made costs one warning and nothing else.
TEST(Replay, RunsAreKeptAsLastAndWonMissionsBesideItAndAnUnwritableFolderOnlyWarns)
{
    const std::string before = std::getenv("XDG_DATA_HOME");
    TempDir data;
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    keepRun("first\n", false);
    keepRun("second\n", true);
    const std::string folder = data.path() + "/zozeroz/replays";
    EXPECT_EQ("second\n", readWhole(folder + "/last.zzr"));
    const std::string listing = commandOutput("ls " + folder);
    EXPECT_NE(std::string::npos, listing.find("mission-")) << listing;
    EXPECT_EQ(2, std::count(listing.begin(), listing.end(), '\n')) << listing;

    // A file where a folder should be.
    writeFile(data, "plain", "not a folder");
    setenv("XDG_DATA_HOME", (data.path() + "/plain").c_str(), 1);
    testing::internal::CaptureStderr();
    keepRun("third\n", true);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("XDG_DATA_HOME", before.c_str(), 1);
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("warning: cannot keep the replay")) << said;
}

// Every way a file can fail to be a replay ends in status 2 and a message with
// the line and what was expected there.
TEST(Replay, BrokenFilesAreRefusedWithTheLineAndWhatWasExpected)
{
    const std::string good = recordedRun(5, 200);
    const size_t afterHeader = good.find("seed");
    const std::string header = good.substr(0, good.find('\n', afterHeader) + 1);
    const std::string body = good.substr(header.size());
    struct Case {
        const char* name;
        std::string text;
        const char* said;
    };
    std::string backwards = good;
    {
        // The second event line takes the first one's pass.
        const size_t first = header.size();
        const size_t second = good.find('\n', first) + 1;
        const std::string firstPass = good.substr(first, good.find(' ', first) - first);
        const size_t secondSpace = good.find(' ', second);
        backwards.replace(second, secondSpace - second, firstPass);
    }
    std::string unknownKey = good;
    unknownKey.replace(unknownKey.find(" down return "), 13, " down enter ");
    const std::string noEnd = good.substr(0, good.rfind("end "));
    const Case cases[] = {
        {"empty", "", "line 1: expected the first line"},
        {"wrong magic", "ZOZEROZ-SAVE 1\ngame 1.0.0\nseed 1\nend 0 escape 0 0 0\n", "this is not a replay file"},
        {"newer version", "ZOZEROZ-REPLAY 2\ngame 9.0.0\nseed 1\nend 0 escape 0 0 0\n",
         "format version 2, newer than the version 1 this game reads"},
        {"cut in the middle of a line", good.substr(0, good.size() / 2 + 3), "is cut short"},
        {"passes going backwards", backwards, "expected an event of a pass after pass"},
        {"unknown key", unknownKey, "expected a key: up, down"},
        {"number too large for an int", header + "4294967296 down up U----\n" + body, "line 4: expected an event"},
        {"seed too large", "ZOZEROZ-REPLAY 1\ngame 1.0.0\nseed 4294967296\n", "line 3: expected \"seed NUMBER\""},
        {"missing end line", noEnd, "the file ends (is it cut short?)"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "line 1 holds the byte 0x89"},
        {"a checksum missing", header + body.substr(body.find("c 120")), "expected the checksum of pass 60"},
        {"something after the end", good + "0 down up U----\n", "expected nothing after the end line"},
    };
    for (const Case& c : cases) {
        std::string verdict;
        EXPECT_EQ(2, verifyText(c.text, verdict)) << c.name;
        EXPECT_NE(std::string::npos, verdict.find(c.said)) << c.name << ": " << verdict;
    }
}

TEST(Replay, AHundredMegabyteLineIsRefusedAtItsStartFromTheCommandLine)
{
    TempDir dir;
    const std::string path = dir.path() + "/huge.zzr";
    {
        std::ofstream out(path, std::ios::binary);
        out << "ZOZEROZ-REPLAY 1\ngame 1.0.0\nseed 1\n";
        const std::string block(1 << 20, '7');
        for (int i = 0; i < 100; ++i)
            out << block;
        out << "\n";
    }
    const std::string errors = dir.path() + "/errors.txt";
    Process verify = Process::start({ZOZEROZ_BINARY, "--verify", path}, dir.path(), {}, errors);
    EXPECT_EQ(2, verify.waitFor(60000));
    EXPECT_NE(std::string::npos, readWhole(errors).find("huge.zzr: line 4 is longer than 200 characters"))
        << readWhole(errors);
}

TEST(Replay, TheCommandLineSaysVerifiedDiffersOrNotAReplayWithStatusZeroOneOrTwo)
{
    TempDir dir;
    const std::string good = recordedRun(9, 400);
    std::string differing = good;
    const size_t check = differing.find("c 120 ") + 6;
    differing[check] = differing[check] == '0' ? '1' : '0';
    struct Case {
        std::string file;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {writeFile(dir, "good.zzr", good), 0, "verified "},
        {writeFile(dir, "differing.zzr", differing), 1, "differs from the recording at pass 120: ship"},
        {writeFile(dir, "notes.txt", "shopping list\n"), 2, "notes.txt: line 1: expected the first line"},
        {dir.path() + "/missing.zzr", 2, "missing.zzr: No such file"},
    };
    for (const Case& c : cases) {
        const std::string out = dir.path() + "/out.txt";
        Process verify = Process::start({"/bin/sh", "-c", std::string(ZOZEROZ_BINARY) + " --verify '" + c.file + "' >" + out + " 2>&1"},
                                        dir.path());
        EXPECT_EQ(c.status, verify.waitFor(60000)) << c.file;
        const std::string said = readWhole(out);
        EXPECT_NE(std::string::npos, said.find(c.said)) << c.file << ": " << said;
        EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    }
}

// Bytes of a golden replay flipped, cut out and repeated, thousands of times
// over: every file is read and verified to its end or its first fault without
// a crash, a hang or (in the sanitized build) a sanitizer's report.
TEST(Replay, TenThousandMutatedGoldenReplaysNeverCrashOrHang)
{
    const std::string golden = readWhole(std::string(sourceRoot) + "/tests/replays/deaths-and-pauses.zzr");
    ASSERT_FALSE(golden.empty());
    unsigned state = 20261216;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int counts[3] = {0, 0, 0};
    const auto began = std::chrono::steady_clock::now();
    for (int file = 0; file < 10000; ++file) {
        std::string text = golden;
        for (int change = 0, changes = 1 + next() % 3; change < changes && !text.empty(); ++change) {
            const size_t at = next() % text.size();
            const size_t span = std::min<size_t>(1 + next() % 64, text.size() - at);
            switch (next() % 3) {
            case 0:
                text[at] = static_cast<char>(text[at] ^ (1 << (next() % 8)));
                break;
            case 1:
                text.erase(at, span);
                break;
            default:
                text.insert(at, text.substr(at, span));
                break;
            }
        }
        std::string verdict;
        const int status = verifyText(text, verdict);
        ASSERT_TRUE(status >= 0 && status <= 2);
        ++counts[status];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("mutated replays: %d verified, %d differing, %d refused, in %.1f s\n", counts[0], counts[1], counts[2],
                seconds);
    RecordProperty("seconds", static_cast<int>(seconds));
    EXPECT_GT(counts[2], 0);
    EXPECT_GT(counts[1], 0);
}

}
