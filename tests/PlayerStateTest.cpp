/*
 * Pins down the state a Player holds apart from its flight: how a new ship starts, how its box
 * follows from its position, what reset restores, when it counts as destroyed and how its rubble
 * table fills. The tests write the public fields directly to set up a situation. Those on reset
 * and on a full table then compare whole ships through expectSameShip.
 */
#include "Support.h"

#include "player/Player.h"

#include <cmath>

namespace {

// Compares two ships field by field, doubles exactly, and names each field that differs. A field
// added to Player is only compared once it is listed here too.
void expectSameShip(const Player& a, const Player& b)
{
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
    SAME(width); SAME(height); SAME(heading); SAME(x); SAME(y); SAME(speed); SAME(topSpeed);
    SAME(accel); SAME(xVel); SAME(yVel); SAME(targetXVel); SAME(targetYVel); SAME(energy);
    SAME(health); SAME(maxHealth); SAME(maxEnergy); SAME(energyDrain); SAME(energyRegen);
    SAME(deathFrame); SAME(spinSteps); SAME(animCounter); SAME(hurtTimer);
    SAME(collecting); SAME(rubbleWidth); SAME(rubbleHeight); SAME(collected); SAME(up);
    SAME(down); SAME(right); SAME(left); SAME(shieldActive); SAME(shieldReady); SAME(spinning);
    SAME(dead); SAME(controlsEnabled); SAME(hurt); SAME(box.x); SAME(box.y); SAME(box.w);
    SAME(box.h);
    for (int i = 0; i < Player::rubbleSlots; ++i) {
        SAME(rubble[i].x); SAME(rubble[i].y); SAME(rubble[i].kind);
    }
#undef SAME
}

TEST(PlayerState, ANewShipStartsWholeAndIdleInTheMiddle)
{
    Player ship(420.0, 420.0);
    Cues cues;
    EXPECT_EQ(420.0, ship.getX());
    EXPECT_EQ(420.0, ship.getY());
    EXPECT_FALSE(ship.shieldOn());
    EXPECT_FALSE(ship.isHurt());
    EXPECT_EQ(0, ship.charge());
    EXPECT_FALSE(ship.isDead());
    EXPECT_FALSE(ship.wreckRoars(cues));
    EXPECT_EQ(0, cues.count) << "a whole ship makes no sound";
    EXPECT_EQ(200.0, ship.health);
    EXPECT_EQ(200.0, ship.maxHealth);
    EXPECT_EQ(-1, ship.collecting);
    for (const Rubble& slot : ship.rubble)
        EXPECT_EQ(0, slot.kind);
}

// Truncation and rounding down differ only below zero, hence the second ship: -0.5 must give 0 and
// -3.9 must give -3, where rounding down would give -1 and -4.
TEST(PlayerState, BoxTruncatesThePositionTowardZero)
{
    Player ship(419.9, 0.7);
    EXPECT_EQ(419, ship.box.x);
    EXPECT_EQ(0, ship.box.y);
    EXPECT_EQ(26, ship.box.w);
    EXPECT_EQ(26, ship.box.h);
    Player offLeft(-0.5, -3.9);
    EXPECT_EQ(0, offLeft.box.x);
    EXPECT_EQ(-3, offLeft.box.y);
}

TEST(PlayerState, ResetGivesANewShipWithAHundredOfAHundredHitPoints)
{
    // The fields are first moved off their starting values, so that one reset forgets shows up as
    // a difference.
    Player ship(420.0, 420.0);
    ship.heading = 5;
    ship.x = 12.5;
    ship.y = 700.25;
    ship.speed = -3.0;
    ship.xVel = 1.5;
    ship.yVel = -2.0;
    ship.energy = -1.0;
    ship.health = 0.0;
    ship.maxHealth = 250.0;
    ship.maxEnergy = 150.0;
    ship.energyDrain = 1.5;
    ship.energyRegen = 3.0;
    ship.deathFrame = 9;
    ship.spinSteps = 4;
    ship.hurtTimer = 12;
    ship.collected = 57;
    ship.collecting = 3;
    ship.addRubble(5, 6, 2);
    ship.addRubble(7, 8, 7);
    ship.up = ship.left = ship.shieldActive = ship.spinning = ship.dead = ship.hurt = true;
    ship.shieldReady = ship.controlsEnabled = false;

    ship.reset(420.0, 420.0);

    // A newly made ship has 200 of 200 hit points, as the first test checks, so the 100 of 100
    // that reset gives must be set by hand before comparing.
    Player expected(420.0, 420.0);
    expected.health = 100.0;
    expected.maxHealth = 100.0;
    expectSameShip(expected, ship);
}

TEST(PlayerState, EveryLookTheRulesTakeAtADestroyedShipStartsItsExplosionAgainAndAskingDoesNot)
{
    Player ship(420.0, 420.0);
    ship.health = 0.0;
    Cues cues;
    EXPECT_TRUE(ship.isDead());
    EXPECT_EQ(0, cues.count) << "a question is only a question";
    // Each call adds one more explosion cue, so three calls must leave exactly three.
    EXPECT_TRUE(ship.wreckRoars(cues));
    EXPECT_TRUE(ship.wreckRoars(cues));
    EXPECT_TRUE(ship.wreckRoars(cues));
    EXPECT_EQ(3, heard(cues, Cue::explosion));

    // Any health above zero, however little, is a ship still alive, and no cue may be added to the
    // three.
    ship.health = 0.001;
    EXPECT_FALSE(ship.wreckRoars(cues));
    EXPECT_EQ(3, cues.count);
    // Comparisons with NaN are false, so a plain test for health at or below zero would call this
    // ship alive.
    ship.health = std::nan("");
    EXPECT_TRUE(ship.isDead()) << "a hull that is no number is gone";
}

TEST(PlayerState, RubbleFillsTheFirstFreeSlotAndAFullTableDropsTheRest)
{
    Player ship(420.0, 420.0);
    // i % 7 + 1 runs from 1 to 7 and so is never 0, the kind that marks a free slot; every slot
    // ends up taken.
    for (int i = 0; i < Player::rubbleSlots; ++i)
        ship.addRubble(i, -i, i % 7 + 1);
    // Freeing slot 4 alone shows that the next piece goes into the gap.
    ship.rubble[4].kind = 0;
    ship.addRubble(100, 200, 3);
    EXPECT_EQ(100, ship.rubble[4].x);
    EXPECT_EQ(200, ship.rubble[4].y);
    EXPECT_EQ(3, ship.rubble[4].kind);

    // The copy is taken while the table is full, so the comparison shows that the extra piece
    // overwrote nothing.
    const Player full = ship;
    ship.addRubble(1, 1, 1);
    expectSameShip(full, ship);
}

}
