// The house's floors: the ground (core/) stands on nothing of the game, the
// ship (player/) on the ground, the aliens (aliens/) on the ship, the game's
// loop and screens (game/) on all of them, the replays (replay/) on the game,
// and on top, side by side, the program around everything (app/) and the
// board's server (board/). A file includes headers of its own folder and of
// the floors below, never of a floor above nor of a neighbour on its own floor.
#include "Support.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> floors = {{"core", 0}, {"player", 1}, {"aliens", 2}, {"game", 3}, {"replay", 4}, {"app", 5}, {"board", 5}};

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

}
