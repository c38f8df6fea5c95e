/*
 * Checks what the chaser does on contact with the ship, shielded or not, how it breaks apart, how
 * it chases and when it may arrive. Most tests go through dballPass(), which moves the chaser
 * before it tests for contact, so expected places include one step of its velocity. A contact
 * changes that velocity, and so the tests put the chaser back on the ship before the next one.
 */
#include "Support.h"

namespace {

// The chaser in play right on the ship, the explosion pool and the chance.
class Chaser : public ::testing::Test {
protected:
    DBall chaser;
    Player ship{420.0, 420.0};
    Particle particle[particleSlots];
    Chance chance{808};
    Cues cues;

    void SetUp() override
    {
        // Spawning comes first: it leaves the velocity as it finds it, and putOnShip() then sets
        // both place and velocity.
        chaser.spawn(chance);
        putOnShip();
    }

    // Level with the ship and at rest, so its chase leaves it where it is.
    void putOnShip()
    {
        chaser.x = 420.0f;
        chaser.y = 420.0f;
        chaser.xVel = 0.0f;
        chaser.yVel = 0.0f;
    }
};

TEST_F(Chaser, ContactCostsTheShipTenOutsideItsHurtWindowAndNothingInside)
{
    chaser.xVel = 2.0f;
    const int hits = heard(cues, Cue::hit);
    dballPass(chaser, ship, particle, chance, cues);
    EXPECT_EQ(190.0, ship.health);
    EXPECT_TRUE(ship.isHurt());
    EXPECT_TRUE(ship.spinning);
    // A contact that counts turns the velocity round and makes it half as large again: 2 becomes
    // -3.
    EXPECT_EQ(-3.0f, chaser.xVel) << "thrown back";
    EXPECT_EQ(hits + 1, heard(cues, Cue::hit));

    putOnShip();
    chaser.xVel = 2.0f;
    dballPass(chaser, ship, particle, chance, cues);
    EXPECT_EQ(190.0, ship.health) << "inside the hurt window";
    EXPECT_EQ(2.0f, chaser.xVel) << "not even thrown back";
    EXPECT_EQ(hits + 1, heard(cues, Cue::hit));
}

TEST_F(Chaser, FiveRamsOfTheFieldDestroyItWithABangItsDebrisAndAnExplosion)
{
    ship.shieldActive = true;
    for (int ram = 1; ram <= 4; ++ram) {
        putOnShip();
        dballPass(chaser, ship, particle, chance, cues);
        ASSERT_TRUE(chaser.isAlive()) << "ram " << ram;
        ASSERT_FALSE(particle[0].isActive());
    }
    // Empties the slots, so that the debris counted below comes from the fifth ram alone.
    for (Rubble& r : ship.rubble)
        r.kind = 0;
    putOnShip();
    chaser.xVel = 1.0f;
    chaser.yVel = -2.0f;
    const int bumps = heard(cues, Cue::bump), booms = heard(cues, Cue::explosion);
    dballPass(chaser, ship, particle, chance, cues);
    EXPECT_FALSE(chaser.isAlive());
    EXPECT_EQ(bumps + 1, heard(cues, Cue::bump));
    EXPECT_EQ(booms + 1, heard(cues, Cue::explosion));
    EXPECT_TRUE(particle[0].isActive());
    // It moves from 420, 420 by 1 and -2 before the ram lands, so the explosion and the debris
    // start from 421, 418.
    EXPECT_EQ(421, particle[0].x) << "at its corner after the last move";
    EXPECT_EQ(418, particle[0].y);
    int debris = 0;
    for (const Rubble& r : ship.rubble)
        if (r.kind != 0) {
            ++debris;
            EXPECT_EQ(7, r.kind);
            EXPECT_TRUE(r.x >= 421 && r.x < 449 && r.y >= 418 && r.y < 446) << r.x << ", " << r.y;
        }
    EXPECT_GE(debris, 1);
    EXPECT_LE(debris, 6);
    EXPECT_EQ(200.0, ship.health);

    // The next chaser starts with the thrown-back velocity its predecessor had.
    EXPECT_EQ(-1.5f, chaser.xVel);
    EXPECT_EQ(3.0f, chaser.yVel);
    chaser.spawn(chance);
    EXPECT_EQ(-1.5f, chaser.xVel);
    EXPECT_EQ(3.0f, chaser.yVel);
    EXPECT_EQ(5, chaser.hitPoints);
}

TEST_F(Chaser, DestructionScattersOneToFivePiecesWithTheBoundDrawnAnew)
{
    // Indexed by the number of pieces. After piece n the scattering stops with a chance of n in 5,
    // as the bound is drawn again each time: one piece 1/5, two 4/5 * 2/5 = 8/25, three 4/5 * 3/5
    // * 3/5 = 36/125. A bound drawn once would give each number 1/5.
    const double expected[] = {0, 1.0 / 5, 8.0 / 25, 36.0 / 125, 96.0 / 625, 24.0 / 625};
    int counts[6] = {0, 0, 0, 0, 0, 0};
    const int trials = 30000;
    for (int n = 0; n < trials; ++n) {
        Player collector(420.0, 420.0);
        chaser.dead = false;
        chaser.die(collector, chance, cues);
        int pieces = 0;
        for (const Rubble& r : collector.rubble)
            pieces += r.kind != 0;
        ASSERT_GE(pieces, 1);
        ASSERT_LE(pieces, 5);
        ++counts[pieces];
    }
    // With 30000 trials the likeliest count, 8/25, has a standard deviation of about 0.0027, so
    // 0.012 leaves more than four of them.
    for (int pieces = 1; pieces <= 5; ++pieces)
        EXPECT_NEAR(expected[pieces], counts[pieces] / double(trials), 0.012) << pieces << " pieces";
}

TEST_F(Chaser, ItChasesWithASoftLimitAndComesOnlyFromAChargeOf50)
{
    // Too far to be reached: 100 updates at about 5 pixels each cover some 500, so the pull is to
    // the left throughout.
    Player farLeft(-100000.0, 420.0);
    chaser.x = 420.0f;
    for (int n = 0; n < 100; ++n)
        chaser.update(farLeft);
    EXPECT_NEAR(-5.0f, chaser.xVel, 0.1f);
    EXPECT_GE(chaser.xVel, -5.1f) << "past the limit by less than a step";

    DBall waiting;
    Player early(420.0, 420.0);
    early.collected = 49;
    // A copy draws the same numbers as the original, so if both still agree after the pass, the
    // pass drew nothing.
    Chance ahead = chance;
    dballPass(waiting, early, particle, chance, cues);
    EXPECT_EQ(ahead.next(), chance.next()) << "no draw below a charge of 50";
    early.collected = 50;
    // The arrival is left to chance, so the loop stops at the first one and 30000 passes are only
    // its upper bound.
    for (int pass = 0; pass < 30000 && !waiting.isAlive(); ++pass)
        dballPass(waiting, early, particle, chance, cues);
    EXPECT_TRUE(waiting.isAlive());
}

}
