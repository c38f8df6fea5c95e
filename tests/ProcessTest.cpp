// The real game as a player starts it, headless: how it ends, and what it says.
#include "Process.h"
#include "Support.h"

#include <algorithm>
#include <filesystem>

namespace {

// A terminal over SSH: no display, and no video driver asked for by name.
// SDL 1.2 would draw the game in the terminal's text, or end inside libcaca;
// the game refuses such a driver with the line it gives for no display.
TEST(Process, WithoutADisplayATerminalGetsOneLineAndStatusOneNotTheGameInText)
{
    TempDir dir;
    dir.copyMedia();
    for (const std::string term : {"TERM=xterm", "-u TERM"}) {
        const std::string said = commandOutput("cd " + dir.path() + " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                               term + " timeout 20 " + ZOZEROZ_BINARY + " 2>&1; echo status $?");
        // Classic SDL 1.2 finds its text driver and refuses it; a build without one finds no driver at all.
        EXPECT_EQ(0u, said.find("zozeroz: cannot start SDL: ")) << term << ": " << said;
        const std::string end = "; the game needs a graphical display\nstatus 1\n";
        EXPECT_TRUE(said.size() > end.size() && said.compare(said.size() - end.size(), end.size(), end) == 0)
            << term << ": " << said;
        EXPECT_EQ(2, std::count(said.begin(), said.end(), '\n')) << "one line and the status: " << said;
    }
}

std::string readFile(const std::string& path)
{
    return commandOutput("cat '" + path + "' 2>/dev/null");
}

// Where a game is started from: the folder its media were copied to, the
// folder it was built in (which holds none), or the root of the file system.
enum class From { MediaCopy, BuildFolder, Root };

// Which program: the game as built here; the same built in a folder that is
// gone since; or that one copied into the media's folder.
enum class Program { Game, BuiltElsewhere, BuiltElsewhereBesideMedia };

// One way of starting the game, and what must come of it.
struct Start {
    const char* name;
    const char* leftOut;         // the media file missing from its folder, "" for none
    From from;
    Program program;
    std::vector<std::string> env;
    int status;                  // 1: it ends by itself; 0: it plays until asked to quit
    std::vector<std::string> said; // what its one line on standard error holds, if it has one
};

TEST(Process, EachFailedStartOrMissingFileEndsOrWarnsWithOneLineNamingIt)
{
    const std::string buildFolder = std::filesystem::path(ZOZEROZ_BINARY).parent_path().string();
    const std::string elsewhereFolder = std::filesystem::path(ZOZEROZ_BUILT_ELSEWHERE).parent_path().string();
    const From copy = From::MediaCopy;
    const Program built = Program::Game;
    const Start starts[] = {
        {"all in place", "", copy, built, {}, 0, {}},
        // The media are found in the sources the game was built from, or beside it.
        {"started from the build folder", "", From::BuildFolder, built, {}, 0, {}},
        {"started from the root folder", "", From::Root, built, {}, 0, {}},
        {"no font where it runs", "UpheavalPro.ttf", copy, built, {}, 0, {}},
        {"its media beside it, started from the root folder", "", From::Root, Program::BuiltElsewhereBesideMedia, {}, 0,
         {}},
        // Found nowhere: every place looked in is named.
        {"no font anywhere", "UpheavalPro.ttf", copy, Program::BuiltElsewhere, {}, 1,
         {"cannot find the font UpheavalPro.ttf", "in the working folder /tmp/zozeroz-test-",
          "beside the program in " + elsewhereFolder, "in the folder it was built from, /nonexistent/zozeroz-sources",
          "images/, sounds/", "installed zozeroz command"}},
        {"started from the root folder, no media anywhere", "", From::Root, Program::BuiltElsewhere, {}, 1,
         {"in the working folder /,", "beside the program in " + elsewhereFolder}},
        {"no window", "", copy, built, {"SDL_VIDEODRIVER=nosuchdriver"}, 1, {"SDL_Init", "No available video device"}},
        {"no sound device", "", copy, built, {"SDL_AUDIODRIVER=nosuchdriver"}, 0, {"no sound", "playing on in silence"}},
        {"no title picture", "images/titlescreen.png", copy, built, {}, 0, {"warning", "images/titlescreen.png"}},
        {"no bump sound", "sounds/bump.wav", copy, built, {}, 0, {"warning", "sounds/bump.wav"}},
        {"no folder for replays", "", copy, built, {"XDG_DATA_HOME=/dev/null/data"}, 0, {"warning: cannot keep the replay"}},
        // ALSA's own lines about a card that is not there are kept off the player's terminal.
        {"ALSA and no such card", "", copy, built, {"SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"}, 0, {"no sound", "in silence"}},
    };
    for (const Start& start : starts) {
        TempDir dir;
        dir.copyMedia(start.leftOut);
        const std::string errors = dir.path() + "/errors.txt", passes = dir.path() + "/passes";
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), start.env.begin(), start.env.end());
        for (const std::string& setting : passCounting(passes))
            env.push_back(setting);
        std::string program = start.program == built ? ZOZEROZ_BINARY : ZOZEROZ_BUILT_ELSEWHERE;
        if (start.program == Program::BuiltElsewhereBesideMedia) {
            program = dir.path() + "/zozeroz";
            std::filesystem::copy_file(ZOZEROZ_BUILT_ELSEWHERE, program);
        }
        const std::string cwd = start.from == copy ? dir.path() : start.from == From::BuildFolder ? buildFolder : "/";
        Process game = Process::start({program}, cwd, env, errors);
        if (start.status == 0) {
            // A game that plays on is asked to quit, as closing the window would, once it has played a while.
            EXPECT_TRUE(waitUntil([&] { return passesCounted(passes) >= 30; }, 60000)) << start.name;
            game.terminate();
        }
        EXPECT_EQ(start.status, game.waitFor(60000)) << start.name;
        const std::string said = readFile(errors);
        EXPECT_EQ(start.said.empty() ? 0 : 1, std::count(said.begin(), said.end(), '\n')) << start.name << "\n" << said;
        for (const std::string& words : start.said)
            EXPECT_NE(std::string::npos, said.find(words)) << start.name << ": " << words << "\n" << said;
        if (game.running()) {
            game.terminate();
            game.waitFor(10000);
        }
    }
}

}
