/*
 * Pits the gunship and its homing missile against a ship, and checks movement, rams, missile
 * strikes, debris and arrival. The fixture is built anew for each test, with the gunship spawned
 * and then pinned at rest beside the ship. Tests of motion call update directly, while those about
 * contact, sounds or arrival go through missileShotPass. Random draws come from a generator with a
 * fixed seed, so runs repeat, but an added or dropped draw shifts the numbers that follow it.
 */
#include "Support.h"

namespace {

// The gunship hovering at (400, 400), a ship beside it, the explosion pool and the chance.
class Gunship : public ::testing::Test {
protected:
    MissileShot gunship;
    Player ship{420.0, 410.0};
    Particle particle[particleSlots];
    Chance chance{2024};
    Cues cues;

    // The position and rise speed are set after spawn so that they replace its values; the ram
    // test later expects the explosion at exactly (400, 400).
    void SetUp() override
    {
        gunship.spawn(chance);
        gunship.x = 400.0;
        gunship.y = 400.0;
        gunship.riseSpeed = 0.0;
    }

    // Puts a missile straight into flight without waiting for the gunship to fire. The age
    // restarts at 0, so the full flight time lies ahead.
    void fireAt(float x, float y, float xVel, float yVel)
    {
        gunship.missileFlying = true;
        gunship.missileAge = 0;
        gunship.missile[0] = x;
        gunship.missile[1] = y;
        gunship.missile[2] = xVel;
        gunship.missile[3] = yVel;
    }
};

TEST_F(Gunship, ClimbsBrakesAndParksAt388OnTheHundredAndTwentyThirdUpdate)
{
    MissileShot rising;
    rising.spawn(chance);
    const double firstSpeeds[] = {1.0, 2.0, 3.0, 4.0, 4.0};
    for (int update = 1; update <= 200; ++update) {
        const double x = rising.x;
        rising.update(ship, chance);
        ASSERT_EQ(x, rising.x) << "it never moves sideways";
        if (update <= 5) {
            ASSERT_EQ(firstSpeeds[update - 1], rising.riseSpeed) << "update " << update;
        }
        // Still moving at update 122 and at rest from 123 on: together the two checks pin the stop
        // to a single update.
        if (update == 122) {
            ASSERT_GT(rising.riseSpeed, 0.0);
        }
        if (update >= 123) {
            ASSERT_EQ(0.0, rising.riseSpeed) << "update " << update;
            ASSERT_EQ(388.0, rising.y) << "update " << update;
        }
    }
    EXPECT_EQ(388, rising.box.y);
}

// From rest, 60 updates of 0.1 give 6.0. By then the missile has covered about 183 pixels, from
// 100 to 283, still short of the ship at 800, so the pull never changes direction.
TEST_F(Gunship, AMissileHomesWithoutASpeedLimit)
{
    fireAt(100.0f, 410.0f, 0.0f, 0.0f);
    Player far(800.0, 410.0);
    for (int n = 1; n <= 60; ++n)
        gunship.update(far, chance);
    EXPECT_NEAR(6.0f, gunship.missile[2], 1e-4) << "a tenth more every update, past the 5.0 it carries";
    EXPECT_EQ(0.0f, gunship.missile[3]) << "level with the ship";
}

TEST_F(Gunship, AMissileIsPutBackInsideAtEachEdgeWithItsVelocityReversed)
{
    struct Case {
        const char* edge;
        float x, y, xVel, yVel;
        double shipX, shipY;
        float placedX, placedY;
    };
    const Case cases[] = {
        {"left", -3.0f, 400.0f, -2.0f, 0.0f, 0.0, 400.0, 0.0f, 400.0f},
        {"right", 830.0f, 400.0f, 2.0f, 0.0f, 814.0, 400.0, 826.0f, 400.0f},
        {"top", 400.0f, -3.0f, 0.0f, -2.0f, 400.0, 0.0, 400.0f, 1.0f},
        {"bottom", 400.0f, 830.0f, 0.0f, 2.0f, 400.0, 814.0, 400.0f, 826.0f},
    };
    for (const Case& c : cases) {
        gunship.x = 1000.0;
        fireAt(c.x, c.y, c.xVel, c.yVel);
        Player target(c.shipX, c.shipY);
        gunship.update(target, chance);
        // Homing first, then the edge, then the move by the reversed velocity.
        EXPECT_EQ(c.placedX + gunship.missile[2], gunship.missile[0]) << c.edge;
        // The expected position uses the velocity left after the update. In the left case the
        // missile at -3 is put at 0 and ends at 0 plus its new, positive velocity.
        EXPECT_EQ(c.placedY + gunship.missile[3], gunship.missile[1]) << c.edge;
        EXPECT_TRUE(c.xVel == 0 || (gunship.missile[2] > 0) != (c.xVel > 0)) << c.edge;
        EXPECT_TRUE(c.yVel == 0 || (gunship.missile[3] > 0) != (c.yVel > 0)) << c.edge;
        EXPECT_EQ(static_cast<int>(gunship.missile[0]), gunship.missileBox.x) << c.edge;
    }
}

TEST_F(Gunship, AMissileFliesFor1200Updates)
{
    fireAt(100.0f, 100.0f, 0.0f, 0.0f);
    for (int n = 1; n < 1200; ++n) {
        gunship.update(ship, chance);
        ASSERT_TRUE(gunship.missileActive()) << "update " << n;
    }
    gunship.update(ship, chance);
    EXPECT_FALSE(gunship.missileActive());
}

TEST_F(Gunship, ThreeRamsOfTheFieldDestroyItAndItsLastMissileStillStrikes)
{
    ship.shieldActive = true;
    const int bumps = heard(cues, Cue::bump);
    for (int ram = 1; ram <= 2; ++ram) {
        // Grounds any missile from an earlier pass, so that the ram alone is under test.
        gunship.missileFlying = false;
        missileShotPass(gunship, ship, particle, chance, cues);
        ASSERT_TRUE(gunship.isAlive()) << "ram " << ram;
    }
    fireAt(422.0f, 412.0f, 0.0f, 0.0f);
    // Counted just before the last pass, so that the one extra hit must come from this missile.
    const int hits = heard(cues, Cue::hit);
    ship.spinning = false;
    missileShotPass(gunship, ship, particle, chance, cues);
    EXPECT_FALSE(gunship.isAlive());
    EXPECT_EQ(bumps + 3, heard(cues, Cue::bump));
    EXPECT_TRUE(particle[0].isActive());
    EXPECT_EQ(400, particle[0].x);
    EXPECT_EQ(400, particle[0].y);
    EXPECT_EQ(hits + 1, heard(cues, Cue::hit)) << "the missile struck in the destroying pass";
    EXPECT_FALSE(gunship.missileActive());
    EXPECT_TRUE(ship.spinning);
    EXPECT_EQ(200.0, ship.health) << "neither the body nor the missile hurts";
    int debris = 0;
    for (const Rubble& r : ship.rubble)
        if (r.kind != 0) {
            ++debris;
            EXPECT_TRUE(r.kind == 5 || r.kind == 6);
            EXPECT_TRUE(r.x >= 400 && r.x < 450 && r.y >= 400 && r.y < 430) << r.x << ", " << r.y;
        }
    EXPECT_GE(debris, 1);
}

TEST_F(Gunship, AnUnshieldedShipIsShovedAndSpunButNotHurt)
{
    for (int pass = 0; pass < 3; ++pass) {
        ship.spinning = false;
        gunship.missileFlying = false;
        missileShotPass(gunship, ship, particle, chance, cues);
        EXPECT_TRUE(ship.spinning);
    }
    EXPECT_EQ(200.0, ship.health);
    EXPECT_TRUE(gunship.isAlive());
    EXPECT_EQ(3, gunship.hitPoints);
}

// The first piece always falls. A bound of 1 to 3 drawn anew allows a second with chance 2/3 and a
// third with 1/3, giving 1/3, 2/3 * 2/3 = 4/9 and 2/3 * 1/3 = 2/9. A bound drawn once would give
// 1/3 for each count, far outside the 0.015 margin.
TEST_F(Gunship, DestructionScattersOneToThreePiecesWithTheBoundDrawnAnew)
{
    int counts[4] = {0, 0, 0, 0};
    const int trials = 30000;
    for (int n = 0; n < trials; ++n) {
        Player collector(420.0, 420.0);
        gunship.dead = false;
        gunship.die(collector, chance);
        int pieces = 0;
        for (const Rubble& r : collector.rubble)
            pieces += r.kind != 0;
        // These stop the test before a bad count could index past the end of counts.
        ASSERT_GE(pieces, 1);
        ASSERT_LE(pieces, 3);
        ++counts[pieces];
    }
    EXPECT_NEAR(1.0 / 3, counts[1] / double(trials), 0.015);
    EXPECT_NEAR(4.0 / 9, counts[2] / double(trials), 0.015);
    EXPECT_NEAR(2.0 / 9, counts[3] / double(trials), 0.015);
}

TEST_F(Gunship, ItComesOnlyFromAChargeOf25AndDrawsItsChanceOnlyThen)
{
    MissileShot waiting;
    Player early(420.0, 420.0);
    early.collected = 24;
    // A copy of the generator at the same state: if the pass draws nothing, both give the same
    // next number.
    Chance ahead = chance;
    missileShotPass(waiting, early, particle, chance, cues);
    EXPECT_EQ(ahead.next(), chance.next()) << "no draw below a charge of 25";
    for (int pass = 0; pass < 5000; ++pass)
        missileShotPass(waiting, early, particle, chance, cues);
    EXPECT_FALSE(waiting.isAlive());
    early.collected = 25;
    for (int pass = 0; pass < 20000 && !waiting.isAlive(); ++pass)
        missileShotPass(waiting, early, particle, chance, cues);
    EXPECT_TRUE(waiting.isAlive());
    EXPECT_EQ(3, waiting.hitPoints);
}

}
