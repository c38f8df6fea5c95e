#pragma once

#include "app/Ghost.h"
#include "app/Splits.h"
#include "game/Game.h"
#include "replay/Records.h"

#include <string>

// The ghosts a run flies and the race against them: up to two, the raced run
// (the primary, whose splits show) and the player's own best on the seed
// (the secondary, whose splits show where no run is raced), unless both are
// one run. Each is readied a few passes a
// frame while the player's game is on its title, the primary first, and
// studied for its splits as many a frame from then on; a ghost not ready
// when the player's mission begins does not fly it. They
// touch nothing of the player's game.
class Race {
public:
    Ghost primary;
    Ghost secondary;
    Splits splits;

    // Hands in the run to race, as its replay's bytes and a label made safe
    // for the font, at any frame while the player's game is on its title;
    // false, and no primary ghost, when the mission has begun or the bytes
    // hold no completed mission on this game's seed.
    bool handIn(const Game& game, unsigned seed, const std::string& replay, const std::string& label);

    // Begins readying the player's best run on the seed as the secondary
    // ghost, unless it is the run raced; false where there is none.
    bool flyOwnBest(const RecordBook& book, const std::string& folder, unsigned seed);

    // Once a frame: the next piece of the ghosts' readying and study,
    // ghostPassesPerFrame passes at the most for both.
    void prepare();

    // After each pass of the player's game.
    void follow(const Game& game);

    // Over the frame: the ghosts, their labels and the splits.
    void draw(const Game& game) const;

private:
    bool splitsOnPrimary = true;

    // The secondary is the primary's very run: only one of them flies.
    void dropDouble();
};
