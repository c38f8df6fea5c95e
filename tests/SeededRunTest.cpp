#include "Support.h"

#include <cmath>

namespace {

// The ship's promises after each of its updates (contacts with the aliens
// may still take the hull below 0 until the next one).
void expectShipSound(const Player& p, int pass)
{
    ASSERT_GE(p.heading, 0) << "pass " << pass;
    ASSERT_LE(p.heading, 7) << "pass " << pass;
    ASSERT_GE(p.health, 0.0) << "pass " << pass;
    ASSERT_LE(p.health, p.maxHealth) << "pass " << pass;
    ASSERT_LE(p.energy, p.maxEnergy) << "pass " << pass;
    ASSERT_GT(p.energy, -2.0) << "pass " << pass;
    ASSERT_TRUE(p.collecting == -1 || (p.collecting >= 0 && p.collecting < Player::rubbleSlots &&
                                       p.rubble[p.collecting].kind != 0))
        << "pass " << pass;
    ASSERT_EQ(static_cast<int>(p.x), p.box.x) << "pass " << pass;
    ASSERT_EQ(static_cast<int>(p.y), p.box.y) << "pass " << pass;
    ASSERT_TRUE(p.x >= 0 && p.x <= 814 && p.y >= 0 && p.y <= 814) << "pass " << pass;
}

// The aliens stay where numbers can follow them.
void expectAliensSound(const Game& game, int pass)
{
    for (const Ball& b : game.ball)
        ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y)) << "pass " << pass;
    ASSERT_TRUE(std::isfinite(game.missileshot.missile[0]) && std::isfinite(game.missileshot.missile[1]))
        << "pass " << pass;
    ASSERT_TRUE(std::isfinite(game.dball.x) && std::isfinite(game.dball.y)) << "pass " << pass;
}

// Fifty thousand passes of play with every alien kind about, the ship steered at
// random, checked after every update.
TEST(SeededRun, TheShipKeepsItsPromisesThroughThousandsOfPassesWithEveryAlien)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        Game game(seed);
        giveFirstRock(game);
        game.started = true;
        // The steering's own numbers, apart from the game's.
        Chance steering(seed + 100);
        bool seen[4] = {false, false, false, false};
        int launched = 0, deaths = 0;
        for (int pass = 0; pass < 50000; ++pass) {
            Player& p = game.player;
            // A charge that lets every alien come, but never completes the mission.
            if (p.collected < 80 || p.collected > 95)
                p.collected = 80;
            if (pass % 23 == 0) {
                const int keys = steering.next();
                p.up = keys & 1;
                p.down = keys & 2;
                p.left = keys & 4;
                p.right = keys & 8;
                p.shieldActive = (keys & 16) && p.shieldReady;
            }
            updateShip(game);
            ASSERT_NO_FATAL_FAILURE(expectShipSound(game.player, pass)) << "seed " << seed;
            updateAliens(game);
            ASSERT_NO_FATAL_FAILURE(expectAliensSound(game, pass)) << "seed " << seed;
            game.frameCount += 1;
            if (!game.started) {
                ++deaths;
                game.started = true;
            }
            seen[0] |= game.ball[0].isAlive();
            seen[1] |= game.missileshot.isAlive();
            seen[2] |= game.dball.isAlive();
            seen[3] |= game.destroyer.isAlive();
            for (int i = regularBalls; i < ballSlots; ++i)
                launched += game.ball[i].isAlive();
        }
        EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]) << "every alien kind came, seed " << seed;
        EXPECT_GT(launched, 0) << "the carrier launched, seed " << seed;
        RecordProperty("deaths", deaths);
    }
}

}
