/*
 * Sets fields of a Player, draws it and compares the screen pixel by pixel with cells of the
 * sprite sheet. The tests share the global screen, so each one goes through draw(), which wipes it
 * before drawing the ship. A mismatch count of 0 says that a cell's opaque pixels are there, not
 * that nothing lies beyond them. The bar tests therefore also compare the columns next to a bar
 * with a HUD drawn while the bars were empty.
 */
#include "Support.h"

#include "window/Pieces.h"

#include "window/SpriteMap.h"
#include "player/Player.h"

namespace {

const Rgb cyan = {0, 255, 255};

// Pixels of a sheet rectangle, transparent ones left out, that the screen does not show at (x, y).
int mismatchesWithSheet(int x, int y, SDL_Rect cell)
{
    // A cell of zero width or height runs no loop and gives 0, so a bar expected to be empty is
    // really tested by columnEmpty.
    int wrong = 0;
    for (int row = 0; row < cell.h; ++row)
        for (int col = 0; col < cell.w; ++col) {
            const Rgb sheet = pixelAt(sprites, cell.x + col, cell.y + row);
            if (sheet != cyan && sheet != pixelAt(screen, x + col, y + row))
                ++wrong;
        }
    return wrong;
}

// The part of a bar's strip from the given column, w columns long.
SDL_Rect cut(SDL_Rect strip, int from, int w)
{
    strip.x = static_cast<Sint16>(strip.x + from);
    // Without the clamp a width of -1 would become 65535 in the unsigned field; the energy bar
    // test asks for -1 when its bar is empty.
    strip.w = static_cast<Uint16>(w < 0 ? 0 : w);
    return strip;
}

class ShipDrawing : public ::testing::Test {
protected:
    Player ship{300.0, 300.0};
    Chance chance{1};
    Cues cues;

    void draw()
    {
        // A picture left by an earlier case could otherwise satisfy the next comparison.
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        drawShip(ship);
    }
};

TEST_F(ShipDrawing, TheShipShowsTheCellOfItsHeadingAndExplosionStep)
{
    struct Case {
        int heading, deathFrame, cell;
    };
    // The cell is heading plus explosion step: 7 + 6 = 13 and 7 + 25 = 32.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {4, 0, 4}, {7, 0, 7}, {7, 1, 8}, {7, 6, 13}, {7, 25, 32}};
    for (const Case& c : cases) {
        ship.heading = c.heading;
        ship.deathFrame = c.deathFrame;
        // The fraction must be cut off, not rounded: the ship is expected at column 300, not 301.
        ship.x = 300.7;
        draw();
        EXPECT_EQ(c.heading, ship.headingDrawn());
        EXPECT_EQ(0, mismatchesWithSheet(300, 300, spriteShip(c.cell))) << "heading " << c.heading << " step " << c.deathFrame;
    }
}

TEST_F(ShipDrawing, AShipDestroyedMidSpinWithATurnKeyHeldShowsItsExplosionOnEveryWreckPass)
{
    ship.startSpin();
    ship.right = true;
    ship.health = 0.0;
    int turnedAway = 0;
    // From a fifth pass on, so that the first wreck pass already shows the first explosion cell.
    for (int frame = 0; frame < 120; ++frame) {
        ship.update(frame, chance, cues);
        draw();
        // At step 0 the expected cell below would be 7, the whole ship, so the test stops here if
        // the explosion has not begun.
        ASSERT_GE(ship.deathFrame, 1);
        EXPECT_EQ(0, mismatchesWithSheet(300, 300, spriteShip(7 + ship.deathFrame))) << "pass " << frame;
        // Counts passes whose heading is not 7. Had the heading stayed at 7, the picture check
        // would prove nothing about ignoring it.
        turnedAway += ship.heading != 7;
    }
    EXPECT_GT(turnedAway, 20) << "the spin and the key still turn the wreck's heading; only its picture stays";
}

TEST_F(ShipDrawing, TheEnergyFieldSurroundsTheShipAndShimmersBetweenTwoCells)
{
    for (int anim : {0, 1, 2, 3}) {
        ship.shieldActive = true;
        ship.animCounter = anim;
        draw();
        const SDL_Rect cell = spriteField(anim % 2);
        // Its outer ring lies outside the ship, which covers the middle.
        int wrong = 0;
        for (int i = 0; i < 29; ++i)
            for (int edge : {0, 1, 28}) {
                const Rgb sheetTop = pixelAt(sprites, cell.x + i, cell.y + edge);
                if (sheetTop != cyan && sheetTop != pixelAt(screen, 298 + i, 298 + edge))
                    ++wrong;
                const Rgb sheetLeft = pixelAt(sprites, cell.x + edge, cell.y + i);
                if (sheetLeft != cyan && sheetLeft != pixelAt(screen, 298 + edge, 298 + i))
                    ++wrong;
            }
        EXPECT_EQ(0, wrong) << "animation step " << anim;
    }
    ship.shieldActive = false;
    draw();
    // Rows 298 and 299 lie above the ship's own cell, so the ship cannot stand in for the missing
    // field there.
    SDL_Rect topRows = spriteField(0);
    topRows.h = 2;
    EXPECT_GT(mismatchesWithSheet(298, 298, topRows), 0) << "no field while it is off";
}

TEST_F(ShipDrawing, RocksShowTheCellOfTheirKindWhereTheyLie)
{
    for (int kind = 1; kind <= 7; ++kind)
        ship.addRubble(100 + 30 * kind, 150, kind);
    // This rock starts left of the screen and has no check of its own; the seven others must still
    // come out right.
    ship.addRubble(-10, 830, 2);
    draw();
    for (int kind = 1; kind <= 7; ++kind)
        EXPECT_EQ(0, mismatchesWithSheet(100 + 30 * kind, 150, spriteRock(kind))) << kind;
}

// The HUD with every bar empty, to tell where a bar ends.
class Bars : public ShipDrawing {
protected:
    SDL_Surface* empty = nullptr;

    void SetUp() override
    {
        ship.health = 0.0;
        // Energy 0 still shows one column, so it takes -1 to empty this bar.
        ship.energy = -1.0;
        draw();
        empty = newScreenSurface();
        SDL_BlitSurface(screen, nullptr, empty, nullptr);
        // The tests start from a new ship; the copied surface keeps the empty HUD through later
        // draws.
        ship = Player(300.0, 300.0);
    }

    void TearDown() override { SDL_FreeSurface(empty); }

    // The column shows what the empty HUD shows there, over the bar's eight rows.
    bool columnEmpty(int x, int y)
    {
        for (int row = y; row < y + 8; ++row)
            if (pixelAt(screen, x, row) != pixelAt(empty, x, row))
                return false;
        return true;
    }
};

TEST_F(Bars, HealthBarHalvesGrowFromTheMiddle)
{
    struct Case {
        double health, maxHealth;
        int w;
    };
    // The widths are 100 * health / maxHealth cut to a whole number, and 0 below zero: 0.9 of 100
    // gives 0, and 205 of 205 still gives 100.
    const Case cases[] = {{200, 200, 100}, {100, 100, 100}, {50, 100, 50}, {205, 205, 100}, {-3, 100, 0}, {0.9, 100, 0}};
    for (const Case& c : cases) {
        ship.health = c.health;
        ship.maxHealth = c.maxHealth;
        draw();
        EXPECT_EQ(0, mismatchesWithSheet(420, 799, cut(spriteHealthBar, 0, c.w))) << c.health << " of " << c.maxHealth;
        EXPECT_EQ(0, mismatchesWithSheet(420 - c.w, 799, cut(spriteHealthBar, 0, c.w))) << c.health << " of " << c.maxHealth;
        // With w = 50 the halves fill columns 370 to 419 and 420 to 469, so 369 and 470 must look
        // empty.
        EXPECT_TRUE(columnEmpty(419 - c.w, 799)) << c.health << " of " << c.maxHealth;
        EXPECT_TRUE(columnEmpty(420 + c.w, 799)) << c.health << " of " << c.maxHealth;
    }
}

TEST_F(Bars, EnergyBarHalvesShareTheMiddleColumn)
{
    struct Case {
        double energy, maxEnergy;
        int w;
    };
    // The widths fit 100 * (energy + 1) / maxEnergy, cut to a whole number: 50 of 125 gives 40.8,
    // so 40, and -1.5 gives 0.
    const Case cases[] = {{100, 100, 101}, {0, 100, 1}, {50, 125, 40}, {-1.5, 100, 0}};
    for (const Case& c : cases) {
        ship.energy = c.energy;
        ship.maxEnergy = c.maxEnergy;
        draw();
        // The left copy, drawn last, ends on column 419; the right one starts there.
        EXPECT_EQ(0, mismatchesWithSheet(420 - c.w, 810, cut(spriteEnergyBar, 0, c.w))) << c.energy << " of " << c.maxEnergy;
        // Column 419 shows the left copy's last column, so the right copy is compared from its
        // second column on: with w = 40, columns 420 to 458.
        EXPECT_EQ(0, mismatchesWithSheet(420, 810, cut(spriteEnergyBar, 1, c.w - 1))) << c.energy << " of " << c.maxEnergy;
        EXPECT_TRUE(columnEmpty(419 - c.w, 810)) << c.energy << " of " << c.maxEnergy;
        // An empty bar looks at column 420 here, as the line above already covers 419.
        EXPECT_TRUE(columnEmpty(419 + (c.w > 0 ? c.w : 1), 810)) << c.energy << " of " << c.maxEnergy;
    }
}

TEST_F(Bars, ChargeBarGrowsEightPixelsARockAndTheTowIndicatorLightsUp)
{
    for (int charge : {1, 37, 100}) {
        ship.collected = charge;
        draw();
        EXPECT_EQ(0, mismatchesWithSheet(21, 822, cut(spriteChargeBar, 0, 8 * charge))) << charge;
        // The strip starts at column 21, so a charge of 37 ends at 316 and column 317 must be
        // empty.
        EXPECT_TRUE(columnEmpty(21 + 8 * charge, 822)) << charge;
    }

    ship.addRubble(300, 300, 1);
    draw();
    EXPECT_EQ(0, mismatchesWithSheet(361, 764, spriteTowIndicator(false))) << "idle";
    // This is an index into the ship's rubble slots, so a rock is added beforehand for it to name.
    ship.collecting = 0;
    draw();
    EXPECT_EQ(0, mismatchesWithSheet(361, 764, spriteTowIndicator(true))) << "towing";
}

}
