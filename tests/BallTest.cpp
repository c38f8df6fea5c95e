/*
 * Tries the balls' spawning, steering, rebounds and collisions on bare arrays, then the return to
 * the title through a running game. The fixture holds balls, ship, particles, seeded chance and
 * cues, and is built anew for each test, so a test places ship and balls by hand, calls spawnBall,
 * ballPass or a ball's own method, and reads back what changed. Order matters inside a pass:
 * ballPass moves a ball by its chase before looking for a contact, and the expected positions
 * count on that.
 */
#include "Support.h"

namespace {

// A live ball somewhere, a ship, the explosion pool and the chance of a pass.
class Balls : public ::testing::Test {
protected:
    Ball ball[ballSlots];
    Player ship{420.0, 420.0};
    Particle particle[particleSlots];
    Chance chance{4321};
    Cues cues;

    // Gives a live ball with the steering placeAt sets, a step of 0.25 and a limit of 4, which the
    // expected speeds below rely on. Position and velocity are written after placeAt, so its own
    // cannot overwrite them.
    Ball& liveBall(int slot, float x, float y, float xVel, float yVel)
    {
        Ball& b = ball[slot];
        b.placeAt(0, 0);
        b.x = x;
        b.y = y;
        b.xVel = xVel;
        b.yVel = yVel;
        return b;
    }
};

TEST_F(Balls, NoBallComesBeforeTheFirstDeliveryThoughTheChanceIsDrawnEveryPass)
{
    // The copy draws the same numbers as the original. After one draw from it the two streams
    // agree again only if spawnBall drew exactly once; none or two would put them out of step.
    Chance ahead = chance;
    spawnBall(ball, ship, chance);
    ahead.next();
    EXPECT_EQ(ahead.next(), chance.next()) << "one draw, before the charge is looked at";

    for (int pass = 0; pass < 20000; ++pass)
        spawnBall(ball, ship, chance);
    for (const Ball& b : ball)
        EXPECT_FALSE(b.isAlive());

    ship.collected = 1;
    for (int pass = 0; pass < 20000; ++pass)
        spawnBall(ball, ship, chance);
    // Slots from regularBalls up must still be dead after 20000 chances, so this checks both that
    // the low slots fill and that the spawn rule stays out of the rest.
    for (int i = 0; i < ballSlots; ++i)
        EXPECT_EQ(i < regularBalls, ball[i].isAlive()) << "slot " << i << ": the spawn rule fills 0 to 9 only";
}

TEST_F(Balls, ASpawnedBallComesFromJustOffAnEdgeWithTheVelocityItDiedWith)
{
    for (int n = 0; n < 40; ++n) {
        Ball b;
        b.xVel = 3.0f;
        b.yVel = -2.0f;
        b.spawn(chance);
        EXPECT_TRUE(b.x == -14 || b.x == 840 || b.y == -14 || b.y == 840) << b.x << ", " << b.y;
        EXPECT_TRUE(b.x >= -14 && b.x <= 840 && b.y >= -14 && b.y <= 840);
        EXPECT_EQ(3.0f, b.xVel);
        EXPECT_EQ(-2.0f, b.yVel);
        EXPECT_TRUE(b.accel == 0.16f || b.accel == 0.17f) << b.accel;
        EXPECT_TRUE(b.topSpeed == 3.0f || b.topSpeed == 4.0f || b.topSpeed == 5.0f) << b.topSpeed;
        EXPECT_TRUE(b.isAlive());
    }
}

TEST_F(Balls, TheSpeedLimitIsSoftAndAnAxisLevelWithTheShipKeepsItsVelocity)
{
    struct Case {
        float topSpeed, accel, settled;
        int steps;
    };
    // A step is added while the speed is still below the limit. With 0.16, 18 steps give 2.88, so
    // a nineteenth lands on 3.04; with 0.25, 16 steps give exactly 4 and no more follow.
    for (const Case& c : {Case{3.0f, 0.16f, 3.04f, 19}, Case{4.0f, 0.25f, 4.0f, 16}}) {
        Ball& b = liveBall(0, 0.0f, 420.0f, 0.0f, 0.0f);
        b.topSpeed = c.topSpeed;
        b.accel = c.accel;
        Player farRight(100000.0, 420.0);
        int steps = 0;
        for (int pass = 0; pass < 60; ++pass) {
            const float before = b.xVel;
            b.chase(farRight);
            steps += b.xVel != before;
        }
        EXPECT_EQ(c.steps, steps);
        EXPECT_NEAR(c.settled, b.xVel, 1e-5);
        EXPECT_EQ(0.0f, b.yVel) << "level with the ship on this axis";
    }
}

TEST_F(Balls, AReboundThrowsTheBallBackHalfAsFastAgainAndSteeringBringsItBack)
{
    Ball& b = liveBall(0, 100.0f, 420.0f, 4.0f, 0.0f);
    b.rebound();
    // Velocity is multiplied by -1.5: 4 becomes -6, and one step of 0.25 makes it -5.75.
    EXPECT_EQ(-6.0f, b.xVel);
    b.chase(ship);
    EXPECT_EQ(-5.75f, b.xVel) << "one step back toward the ship on its right";
    b.xVel = -6.0f;
    b.x = 500.0f;
    b.chase(ship);
    EXPECT_EQ(-6.0f, b.xVel) << "toward the ship, a speed beyond the limit is kept";
}

TEST_F(Balls, AnUnshieldedShipIsHurtPushedAndSpunOutsideItsHurtWindowOnly)
{
    // Level with the ship, so the chase leaves the velocity as it is.
    liveBall(2, 420.0f, 420.0f, -3.9f, 0.7f);
    // The velocity -3.9, 0.7 is cut toward zero for the push, giving -3 and 0, while the rebound
    // uses the full -3.9 and gives 5.85. One hit costs 3 of 200 health.
    const int hits = heard(cues, Cue::hit);
    ballPass(ball, ship, particle, chance, cues);
    EXPECT_EQ(197.0, ship.health);
    EXPECT_TRUE(ship.isHurt());
    EXPECT_TRUE(ship.spinning);
    EXPECT_EQ(-3.0, ship.xVel) << "pushed by the truncated velocity";
    EXPECT_EQ(0.0, ship.yVel);
    EXPECT_NEAR(5.85f, ball[2].xVel, 1e-5);
    EXPECT_EQ(hits + 1, heard(cues, Cue::hit));

    // Inside the hurt window the ball passes through without effect.
    liveBall(2, 420.0f, 420.0f, 1.0f, 0.0f);
    ship.xVel = 0.0;
    ballPass(ball, ship, particle, chance, cues);
    EXPECT_EQ(197.0, ship.health);
    EXPECT_EQ(1.0f, ball[2].xVel);
    EXPECT_EQ(0.0, ship.xVel);

    // Closes the hurt window by hand instead of waiting it out.
    ship.hurt = false;
    liveBall(2, 420.0f, 420.0f, 1.0f, 0.0f);
    ballPass(ball, ship, particle, chance, cues);
    EXPECT_EQ(194.0, ship.health) << "and hurts again once the window has closed";
}

TEST_F(Balls, TheEnergyFieldDestroysABallWhereItLies)
{
    int debris = 0;
    const int trials = 500;
    for (int n = 0; n < trials; ++n) {
        ship = Player(420.0, 420.0);
        ship.shieldActive = true;
        for (Particle& p : particle)
            p.active = false;
        // One chase step takes 0.25 off both axes: 430.45 and 424.95, cut to 430 and 424. Without
        // the chase, y would read 425.
        liveBall(4, 430.7f, 425.2f, 0.0f, 0.0f);
        cues.clear();
        const int booms = heard(cues, Cue::explosion);
        ballPass(ball, ship, particle, chance, cues);
        ASSERT_FALSE(ball[4].isAlive());
        ASSERT_EQ(booms + 1, heard(cues, Cue::explosion));
        ASSERT_TRUE(particle[0].isActive());
        ASSERT_EQ(430, particle[0].x) << "at the ball's position after its last chase, truncated";
        ASSERT_EQ(424, particle[0].y);
        ASSERT_EQ(200.0, ship.health);
        if (ship.rubble[0].kind != 0) {
            ++debris;
            ASSERT_EQ(5, ship.rubble[0].kind);
            ASSERT_EQ(430, ship.rubble[0].x);
            ASSERT_EQ(424, ship.rubble[0].y);
        }
    }
    EXPECT_NEAR(trials / 5, debris, 40) << "debris one time in five";
}

TEST_F(Balls, ADestroyedShipIsNotTouched)
{
    ship.health = 0.0;
    liveBall(0, 420.0f, 420.0f, 1.0f, 0.0f);
    ballPass(ball, ship, particle, chance, cues);
    EXPECT_TRUE(ball[0].isAlive());
    // Being level with the ship, it is not steered and moves by its velocity of 1.
    EXPECT_EQ(421.0f, ball[0].x) << "it still chases";
    EXPECT_FALSE(ship.isHurt());
}

using BallsAtTheTitle = GameTest;

TEST_F(BallsAtTheTitle, LaunchedBallsSurviveTheReturnToTheTitleFrozen)
{
    startMission();
    // Slot 3 belongs to the regular balls and is cleared on the return to the title; slot 12 lies
    // above them and stays.
    game.ball[3].placeAt(100, 100);
    game.ball[12].placeAt(700, 100);
    game.player.health = 0.0;
    runPasses(deathWait + 1);
    ASSERT_FALSE(game.started);
    EXPECT_FALSE(game.ball[3].isAlive());
    ASSERT_TRUE(game.ball[12].isAlive());
    const float x = game.ball[12].x;
    runPasses(30);
    EXPECT_EQ(x, game.ball[12].x) << "nothing moves on the title screen";
    startMission();
    EXPECT_NE(x, game.ball[12].x) << "and it chases again in the next mission";
    EXPECT_EQ(0.25f, game.ball[12].accel);
    EXPECT_EQ(4.0f, game.ball[12].topSpeed);
}

}
