// The house's floors: the ground (core/) stands on nothing of the game, the
// ship (player/) on the ground, the aliens (aliens/) on the ship, the game's
// pass (game/) on all of them; on the game, side by side, the replays
// (replay/) and the window (window/: the media, the drawing, the keyboard);
// and on top, side by side, the program around everything (app/) and the
// board's server (board/). A file includes headers of its own folder and of
// the floors below, never of a floor above nor of a neighbour on its own
// floor. The rules and the replays are plain C++: nothing of SDL, whose
// window is only for those that show the game.
#include "Support.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> floors = {{"core", 0},   {"player", 1}, {"aliens", 2}, {"game", 3},
                                           {"replay", 4}, {"window", 4}, {"app", 5},    {"board", 5}};

// The floors that know nothing of a window.
const char* const plainFloors[] = {"core", "player", "aliens", "game", "replay"};

TEST(Floors, NoFileIncludesAHeaderFromAFloorAboveItsOwn)
{
    int filesRead = 0;
    for (const auto& [folder, floor] : floors)
        for (const auto& entry : fs::directory_iterator(fs::path(sourceRoot) / folder)) {
            if (!entry.is_regular_file() || (entry.path().extension() != ".h" && entry.path().extension() != ".cpp"))
                continue;
            std::ifstream source(entry.path());
            ++filesRead;
            std::string line;
            for (int number = 1; std::getline(source, line); ++number) {
                if (line.rfind("#include \"", 0) != 0)
                    continue;
                const std::string included = line.substr(10, line.find('"', 10) - 10);
                const auto above = floors.find(included.substr(0, included.find('/')));
                ASSERT_NE(floors.end(), above) << entry.path() << ":" << number << " includes " << included
                                               << ", from no floor of the game";
                EXPECT_TRUE(above->first == folder || above->second < floor)
                    << entry.path() << ":" << number << " includes " << included;
            }
        }
    EXPECT_GT(filesRead, 0);
}

TEST(Floors, TheRulesAndTheReplaysIncludeNothingOfSdl)
{
    for (const char* folder : plainFloors)
        for (const auto& entry : fs::directory_iterator(fs::path(sourceRoot) / folder)) {
            std::ifstream source(entry.path());
            std::string line;
            for (int number = 1; std::getline(source, line); ++number)
                EXPECT_FALSE(line.rfind("#include <SDL", 0) == 0 || line.rfind("#include \"window/", 0) == 0)
                    << entry.path() << ":" << number << " " << line;
        }
}

}
