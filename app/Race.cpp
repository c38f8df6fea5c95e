#include "app/Race.h"

bool Race::handIn(const Game& game, unsigned seed, const std::string& replay, const std::string& label)
{
    primary.clear();
    if (game.started || !primary.begin(replay, label) || primary.runSeed() != seed) {
        primary.clear();
        return false;
    }
    dropDouble();
    return true;
}

bool Race::flyOwnBest(const RecordBook& book, const std::string& folder, unsigned seed)
{
    if (!secondary.begin(book, folder, seed))
        return false;
    dropDouble();
    return secondary.present();
}

void Race::prepare()
{
    const int left = ghostPassesPerFrame - primary.prepare(ghostPassesPerFrame);
    secondary.prepare(left);
}

void Race::follow(const Game& game)
{
    primary.follow(game);
    secondary.follow(game);
    // The splits race the raced run, or where none flies, the player's own best.
    if (game.report.missionBegun)
        splitsOnPrimary = primary.ready() || !secondary.ready();
    splits.follow(game, splitsOnPrimary ? primary : secondary);
}

void Race::draw(const Game& game) const
{
    // The player's own best alone needs no name: only beside a raced run does
    // each ghost say whose it is.
    secondary.draw(game, primary.present());
    primary.draw(game);
    splits.draw(game);
}

void Race::dropDouble()
{
    if (primary.present() && secondary.present() && primary.runDigest() == secondary.runDigest())
        secondary.clear();
}
