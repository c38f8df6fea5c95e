/*
 * Checks the life of an explosion in the fixed particle pool: the slot it takes, how many passes
 * it shows, and what a pause does to it. The cell moves on at passes whose count is a multiple of
 * 3, so the length depends on the starting pass. The first test uses a pool of its own, while the
 * others run real passes through GameTest.
 */
#include "Support.h"

#include <vector>

namespace {

TEST(Explosions, StartInTheLowestFreeSlotAndAreDroppedWhenAllAreBusy)
{
    Particle pool[particleSlots];
    for (Particle& p : pool)
        p.start(1, 1);
    // Slot 7 is freed before slot 3, yet 3 must be taken first: the search goes by index, not by
    // the order of freeing.
    pool[7].active = false;
    pool[3].active = false;
    startExplosion(pool, 50, 60);
    EXPECT_TRUE(pool[3].isActive());
    EXPECT_EQ(50, pool[3].x);
    EXPECT_EQ(60, pool[3].y);
    EXPECT_FALSE(pool[7].isActive());
    startExplosion(pool, 70, 80);
    EXPECT_EQ(70, pool[7].x);

    pool[5].cell = 4;
    startExplosion(pool, 90, 90);
    for (const Particle& p : pool)
        EXPECT_NE(90, p.x) << "a full pool starts nothing";
    EXPECT_EQ(4, pool[5].cell) << "and leaves the running ones alone";
}

using ExplosionPasses = GameTest;

TEST_F(ExplosionPasses, AnExplosionShowsFor15To17PassesByItsStartingPhase)
{
    startMission();
    struct Case {
        int startFrame;
        int passesShown;
    };
    // From 300 the cell moves at 300, 303 and so on, and the explosion ends at 315, after 15
    // passes. From 302 it waits one pass for 303 and ends at 318, after 16; from 301 it waits two,
    // after 17.
    for (const Case& c : {Case{300, 15}, Case{302, 16}, Case{301, 17}}) {
        game.frameCount = c.startFrame;
        // Started during a pass's update, it is animated in that same pass.
        startExplosion(game.particle, 100, 100);
        int shown = 0;
        std::vector<int> cells;
        while (game.particle[0].isActive()) {
            runPasses(1);
            if (game.particle[0].isActive()) {
                ++shown;
                cells.push_back(game.particle[0].cell);
            }
        }
        EXPECT_EQ(c.passesShown, shown) << "started on pass " << c.startFrame;
        if (c.startFrame == 300) {
            const std::vector<int> expected = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5};
            EXPECT_EQ(expected, cells);
            EXPECT_EQ(316, game.frameCount) << "gone on the pass counted 315";
        }
    }
}

TEST_F(ExplosionPasses, APauseFreezesEveryExplosionOnItsCellAndItStillShows)
{
    startMission();
    game.frameCount = 30;
    startExplosion(game.particle, 200, 200);
    // Passes 30 to 33 include two multiples of 3, so the cell is 2 when the pause comes.
    runPasses(4);
    const int cell = game.particle[0].cell;
    pushKeyEvent(SDLK_p);
    runPasses(20);
    EXPECT_TRUE(game.particle[0].isActive());
    EXPECT_EQ(cell, game.particle[0].cell);
    int drawn = 0, opaque = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const Rgb sheet = pixelAt(sprites, spriteExplosion(cell).x + x, spriteExplosion(cell).y + y);
            // This is the sheet's transparent colour, where the background shows through, so such
            // pixels prove nothing.
            if (sheet == Rgb{0, 255, 255})
                continue;
            ++opaque;
            drawn += sheet == pixelAt(screen, 200 + x, 200 + y);
        }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(opaque, drawn) << "drawn on its cell";
    pushKeyEvent(SDLK_p);
    runPasses(3);
    EXPECT_EQ(cell + 1, game.particle[0].cell) << "and goes on from there";
}

}
