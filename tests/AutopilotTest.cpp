#include "Support.h"

#include "game/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// How one mission went.
struct Flight {
    bool won = false;
    long passes = 0;
    int deaths = 0;
    bool seen[4] = {false, false, false, false}; // ball, gunship, chaser, carrier
    bool closingWords = false;
};

// The ending's closing words come this many passes after its first drawn pass.
const int closingWordsAfter = 241;

// The closing words on a black screen: red-to-orange text along the top, and
// nothing of the playfield in the middle.
bool closingWordsShown()
{
    if (pixelAt(screen, screenWidth / 2, screenHeight / 2) != Rgb{0, 0, 0})
        return false;
    for (int y = 10; y < 60; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            const Rgb c = pixelAt(screen, x, y);
            if (c.r == 255 && c.b == 0)
                return true;
        }
    return false;
}

// Plays a whole game on a seed, from the title until the mission is complete
// or the budget of passes runs out, then lets the ending play to its closing
// words. A pass is the game's own input and update, without the drawing, which
// the autopilot does not need; the ending draws its first and its last pass.
Flight flyMission(unsigned seed, long budget)
{
    Game game(seed);
    giveFirstRock(game);
    drainEvents();

    Autopilot pilot;
    Flight flight;
    bool wasDead = false;
    for (; flight.passes < budget && !game.missionComplete; ++flight.passes) {
        playPass(game, pilot.play(game));

        const bool dead = game.player.dead;
        if (dead && !wasDead)
            flight.deaths += 1;
        wasDead = dead;
        for (const Ball& b : game.ball)
            flight.seen[0] |= b.isAlive();
        flight.seen[1] |= game.missileshot.isAlive();
        flight.seen[2] |= game.dball.isAlive();
        flight.seen[3] |= game.destroyer.isAlive();
    }
    flight.won = game.missionComplete;
    if (flight.won) {
        // Hands off the keys, as the ending plays to its closing words.
        runPass(game, PassInput{});
        for (int i = 1; i < closingWordsAfter; ++i)
            playPass(game, PassInput{});
        runPass(game, PassInput{});
        flight.closingWords = closingWordsShown();
    }

    drainEvents();
    return flight;
}

// The autopilot plays the game through on ten seeds, with nothing but the
// keyboard, and must complete the mission on at least nine: the rocks can be
// fetched and delivered, the aliens can be fought with the energy field, and
// the charge reaches the full hundred on the way past every alien kind.
TEST(Autopilot, CompletesTheMissionOnNineSeedsInTen)
{
    const long budget = 1500000;
    int wins = 0;
    std::vector<long> winningPasses;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const Flight flight = flyMission(seed, budget);
        const std::string key = "seed" + std::to_string(seed);
        RecordProperty(key + "_won", flight.won ? 1 : 0);
        RecordProperty(key + "_passes", static_cast<int>(flight.passes));
        RecordProperty(key + "_deaths", flight.deaths);
        std::printf("autopilot seed %u: %s after %ld passes, %d deaths\n", seed, flight.won ? "won" : "lost",
                    flight.passes, flight.deaths);
        if (!flight.won)
            continue;
        ++wins;
        winningPasses.push_back(flight.passes);
        EXPECT_TRUE(flight.seen[0]) << "balls came, seed " << seed;
        EXPECT_TRUE(flight.seen[1]) << "the gunship came, seed " << seed;
        EXPECT_TRUE(flight.seen[2]) << "the chaser came, seed " << seed;
        EXPECT_TRUE(flight.seen[3]) << "the carrier came, seed " << seed;
        EXPECT_TRUE(flight.closingWords) << "the ending reached its closing words, seed " << seed;
    }
    EXPECT_GE(wins, 9);
    if (!winningPasses.empty()) {
        std::sort(winningPasses.begin(), winningPasses.end());
        // Of an even count, the later of the two middle runs.
        const long median = winningPasses[winningPasses.size() / 2];
        RecordProperty("median_passes", static_cast<int>(median));
        std::printf("autopilot: %d of 10 won, median %ld passes to victory\n", wins, median);
    }
}

}
