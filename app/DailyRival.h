#pragma once

#include "app/Race.h"
#include "app/World.h"
#include "game/Game.h"

#include <string>
#include <vector>

// The run a daily run races by default, with a board: the run just ahead of
// the player's best of the day on the board's daily list (the board's
// fastest where the player has none yet today, none where the player leads
// it). Its list and its replay are asked for as the day's title shows, and
// its ghost is handed to the race the moment its replay comes, if the
// player's Enter has not come first; with the board away, the player's own
// best is the one to race.
class DailyRival {
public:
    // Begins looking for the day's rival: the player's best time of the day
    // in passes, -1 for none yet.
    void begin(World& world, const std::string& day, int best);

    // Once a frame while the player's game is on its title.
    void update(World& world, Race& race, const Game& game, unsigned seed);

private:
    enum class Stage { none, listing, fetching, done };
    Stage stage = Stage::none;
    std::string day;
    int best = -1;
    std::string label;
};

// The run on a list, fastest first, that a player with this best time races:
// the slowest of those faster, the fastest where there is no best yet; null
// where none is faster.
const WorldRun* rivalOf(const std::vector<WorldRun>& runs, int best);
