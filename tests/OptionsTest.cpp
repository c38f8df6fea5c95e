/*
 * Checks how command lines become Options, from two sides. The table test hands word lists
 * straight to parseOptions through a small helper and looks at the mode and the error text. The
 * other tests run the built program through the shell with commandOutput, so they also cover what
 * is printed, on which stream, and the exit status. The last one reads the printed help back as
 * paragraphs and measures how its lines are filled.
 */
#include "Process.h"
#include "Support.h"

#include "app/Options.h"

#include <algorithm>
#include <sstream>

namespace {

// Builds an argv as main would get it. The words are taken by value because argv needs writable
// characters, and this copy lives until parseOptions has returned.
Options parse(std::vector<std::string> words)
{
    // The program's name goes in before any pointer is taken, since an insertion can move the
    // strings and leave earlier pointers dangling.
    words.insert(words.begin(), "zozeroz");
    std::vector<char*> argv;
    // An empty word still gives a valid pointer, to its terminating zero, which the case of
    // --replay with an empty name relies on.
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
    // Numbers are tried at their edges: --speed just outside 1 to 8 with 0 and 9, and --seed with
    // 4294967296, which is 2^32 and one too many for 32 bits. The value of 100 nines must be
    // quoted as its first 60, then the closing quote and three dots.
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
        // --option=value wherever --option value, and -v for --version.
        {{"--replay=run.zzr", "--speed=4"}, Options::Watch, ""},
        {{"--seed=7", "--scale=fit"}, Options::Play, ""},
        {{"--record=", "x"}, Options::Wrong, "--record needs a file name"},
        {{"--demo=yes"}, Options::Wrong, "--demo takes no value"},
        {{"-v"}, Options::Version, ""},
        {{"--daily", "--records"}, Options::Records, ""},
        // An option that needs another is refused by name, not ignored.
        {{"--speed", "4"}, Options::Wrong, "--speed sets the pace of a replay watched with --replay"},
        {{"--replay", "a.zzr", "--seed", "3"}, Options::Wrong, "--seed seeds a game played or a --demo"},
        {{"--verify", "a.zzr", "--scale", "2"}, Options::Wrong, "--scale is for a window, and --verify opens none"},
        {{"--records", "--fullscreen"}, Options::Wrong, "--fullscreen is for a window, and --records opens none"},
        {{"--daily", "--seed", "5"}, Options::Wrong, "--daily plays with the day's own seed"},
        {{"--daily", "--demo"}, Options::Wrong, "--daily is played from the keyboard"},
        {{"--records", "--record", "r.zzr"}, Options::Wrong, "--record records a game being played"},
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
        // The expected text need only occur somewhere in the message, so a row can give just the
        // part that matters to it.
        EXPECT_NE(std::string::npos, options.error.find(c.error)) << line << ": " << options.error;
    }
    // 4294967295 is 2^32 - 1, the largest seed accepted; the table above refuses the next number
    // up.
    const Options seeded = parse({"--demo", "--seed", "4294967295"});
    EXPECT_TRUE(seeded.seeded);
    EXPECT_EQ(4294967295u, seeded.seed);
    EXPECT_EQ(8, parse({"--replay", "run.zzr", "--speed", "8"}).speed);
}

TEST(Options, AWrongCommandLineGetsOneLineAndAHintAndStatusTwo)
{
    // commandOutput returns only standard output, so 2>&1 brings the error line in and the echo
    // adds the exit status as text to compare.
    EXPECT_EQ("zozeroz: unknown option \"--fly\"; try \"zozeroz --help\"\nstatus 2\n",
              commandOutput(std::string(ZOZEROZ_BINARY) + " --fly 2>&1; echo status $?"));
    EXPECT_EQ("zozeroz: --speed sets the pace of a replay watched with --replay; try \"zozeroz --help\"\nstatus 2\n",
              commandOutput(std::string(ZOZEROZ_BINARY) + " --speed=2 2>&1; echo status $?"));
    // Standard error is not redirected here, so the help must arrive on standard output to be
    // found.
    const std::string help = commandOutput(std::string(ZOZEROZ_BINARY) + " --help; echo status $?");
    EXPECT_NE(std::string::npos, help.find("--replay FILE")) << help;
    EXPECT_NE(std::string::npos, help.find("status 0")) << help;
    EXPECT_EQ("zozeroz " ZOZEROZ_VERSION "\n", commandOutput(std::string(ZOZEROZ_BINARY) + " --version"));
}

// The help's prose under its options reads as filled text: no line of a
// paragraph stops short where the next word would still fit within its
// widest line.
TEST(Options, NoLineOfTheHelpsProseStopsShortOfAWordThatWouldFit)
{
    // One empty paragraph is there from the start, so back() is valid for the first line. Blank
    // lines in a row leave empty paragraphs, which the filter below drops.
    std::vector<std::vector<std::string>> paragraphs(1);
    std::istringstream help(commandOutput(std::string(ZOZEROZ_BINARY) + " --help"));
    for (std::string line; std::getline(help, line);)
        if (line.empty())
            paragraphs.emplace_back();
        else
            paragraphs.back().push_back(line);
    // The usage lines and the table of options are laid out by hand.
    const auto prose = [](const std::vector<std::string>& lines) {
        // The emptiness test must come first, as the others read lines[0]. Reading its first
        // character is fine because blank lines are never stored.
        return !lines.empty() && lines[0].rfind("usage:", 0) != 0 && lines[0][0] != ' ';
    };
    paragraphs.erase(std::remove_if(paragraphs.begin(), paragraphs.end(),
                                    [&](const std::vector<std::string>& lines) { return !prose(lines); }),
                     paragraphs.end());
    // The widest line is taken over all the prose together, so a paragraph of short lines is held
    // to the same width as the others.
    size_t width = 0;
    for (const auto& lines : paragraphs)
        for (const std::string& line : lines)
            width = std::max(width, line.size());
    // With no prose found the loops below would check nothing and the test would pass, so that is
    // made a failure.
    ASSERT_GT(width, 0u);
    for (const auto& lines : paragraphs)
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            // When the next line is a single word, find gives npos and substr takes the whole
            // line.
            const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
            // The 1 is the space between. At a width of 70, a line of 64 followed by a word of 5
            // makes 70, which fits and so fails; a word of 6 makes 71 and passes.
            EXPECT_GT(lines[i].size() + 1 + next.size(), width) << "\"" << next << "\" fits after: " << lines[i];
        }
}

}
