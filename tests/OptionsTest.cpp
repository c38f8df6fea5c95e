#include "Process.h"
#include "Support.h"

#include "app/Options.h"

namespace {

Options parse(std::vector<std::string> words)
{
    words.insert(words.begin(), "zozeroz");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, EachCommandLineGivesItsModeOrSaysWhatIsWrong)
{
    struct Case {
        std::vector<std::string> words;
        Options::Mode mode;
        std::string error;
    };
    const Case cases[] = {
        {{}, Options::Play, ""},
        {{"--record", "run.zzr"}, Options::Play, ""},
        {{"--demo", "--seed", "42", "--record", "demo.zzr"}, Options::Demo, ""},
        {{"--replay", "run.zzr", "--speed", "8"}, Options::Watch, ""},
        {{"--verify", "run.zzr"}, Options::Verify, ""},
        {{"--help"}, Options::Help, ""},
        {{"--version"}, Options::Version, ""},
        {{"--fly"}, Options::Wrong, "unknown option \"--fly\""},
        {{"--record"}, Options::Wrong, "--record needs a value"},
        {{"--replay", "a.zzr", "--speed", "9"}, Options::Wrong, "--speed takes a whole number from 1 to 8"},
        {{"--speed", "0"}, Options::Wrong, "--speed takes a whole number from 1 to 8"},
        {{"--seed", "-1"}, Options::Wrong, "--seed takes a whole number"},
        {{"--seed", "4294967296"}, Options::Wrong, "--seed takes a whole number"},
        {{"--demo", "--verify", "a.zzr"}, Options::Wrong, "one at a time"},
        {{"--verify", "a.zzr", "--record", "b.zzr"}, Options::Wrong, "--record records a game being played"},
        {{"--replay", ""}, Options::Wrong, "--replay needs a file name"},
        // What a player typed is shown, but never as bytes the terminal would act on.
        {{"--\x1b[2J\n"}, Options::Wrong, "unknown option \"--\\x1b[2J\\x0a\""},
        {{"--scale", std::string(100, '9')}, Options::Wrong, "not \"" + std::string(60, '9') + "\"..."},
    };
    for (const Case& c : cases) {
        const Options options = parse(c.words);
        std::string line;
        for (const std::string& word : c.words)
            line += word + " ";
        EXPECT_EQ(c.mode, options.mode) << line;
        EXPECT_NE(std::string::npos, options.error.find(c.error)) << line << ": " << options.error;
    }
    const Options seeded = parse({"--demo", "--seed", "4294967295"});
    EXPECT_TRUE(seeded.seeded);
    EXPECT_EQ(4294967295u, seeded.seed);
    EXPECT_EQ(8, parse({"--replay", "run.zzr", "--speed", "8"}).speed);
}

TEST(Options, AWrongCommandLinePrintsTheUsageAndEndsWithStatusTwo)
{
    const std::string said = commandOutput(std::string(ZOZEROZ_BINARY) + " --fly 2>&1; echo status $?");
    EXPECT_NE(std::string::npos, said.find("zozeroz: unknown option \"--fly\"\nusage: zozeroz [OPTION]...")) << said;
    EXPECT_NE(std::string::npos, said.find("status 2")) << said;
    const std::string help = commandOutput(std::string(ZOZEROZ_BINARY) + " --help; echo status $?");
    EXPECT_NE(std::string::npos, help.find("--replay FILE")) << help;
    EXPECT_NE(std::string::npos, help.find("status 0")) << help;
    EXPECT_EQ("zozeroz " ZOZEROZ_VERSION "\n", commandOutput(std::string(ZOZEROZ_BINARY) + " --version"));
}

}
