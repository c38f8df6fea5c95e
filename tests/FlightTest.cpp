/*
 * Flies one ship through numbered passes and pins exact results for its speed, velocity, walls,
 * spin, hurt window, field and destruction. The tests set the ship's state directly, run update,
 * then compare the public fields. Some pass their own pass numbers to update, since several
 * effects fall only on certain multiples; the others let the fixture count. The ship, the random
 * source and the cues are new for each test, but loops within a test must reset whatever the
 * previous round changed.
 */
#include "Support.h"

#include "player/Player.h"

namespace {

// A ship resting in the middle of the playfield, flown pass by pass.
class Flight : public ::testing::Test {
protected:
    Player ship{420.0, 420.0};
    Chance chance{1};
    Cues cues;
    // The next pass number to fly. It carries on between calls of fly, so a test can set it to
    // choose where in each cycle the ship starts.
    int frame = 1;

    void fly(int passes)
    {
        for (int i = 0; i < passes; ++i)
            ship.update(frame++, chance, cues);
    }
};

TEST_F(Flight, SpeedChangesByAnEighthOnEverySeventhPassUpToExactlyFive)
{
    for (bool forward : {true, false}) {
        ship = Player(420.0, 420.0);
        ship.up = forward;
        ship.down = !forward;
        double expected = 0.0;
        // Forty steps of 0.125 reach 5.0 at pass 280; the five further steps up to pass 315 show
        // that the speed stays there.
        for (int f = 1; f <= 7 * 45; ++f) {
            // Far from the walls, so only the speed matters here.
            ship.x = ship.y = 420.0;
            ship.update(f, chance, cues);
            if (f % 7 == 0 && expected < 5.0 && expected > -5.0)
                expected += forward ? 0.125 : -0.125;
            // Eighths are exact in binary, so equality needs no tolerance.
            ASSERT_EQ(expected, ship.speed) << "pass " << f;
        }
        EXPECT_EQ(forward ? 5.0 : -5.0, ship.speed);
    }
}

TEST_F(Flight, VelocitySettlesOnTheLowerQuarterPixelBelowAFractionalTarget)
{
    struct Case {
        double speed;
        int heading;
        double settledXVel;
    };
    // Velocity moves in quarters and rounds downward, not towards zero: 0.375 settles at 0.25 on
    // heading 2, but its mirror -0.375 settles at -0.5 on heading 6.
    const Case cases[] = {
        {0.125, 2, 0.0}, {0.125, 6, -0.25}, {0.375, 2, 0.25}, {0.375, 6, -0.5}, {5.0, 2, 5.0}, {-1.0, 2, -1.0},
    };
    for (const Case& c : cases) {
        ship = Player(420.0, 420.0);
        ship.speed = c.speed;
        ship.heading = c.heading;
        // From rest, a target of 5.0 takes twenty quarter steps, so forty passes leave time to
        // settle.
        for (int f = 1; f <= 40; ++f) {
            ship.x = 420.0;
            ship.update(f, chance, cues);
        }
        EXPECT_EQ(c.settledXVel, ship.xVel) << "speed " << c.speed << " heading " << c.heading;
        EXPECT_EQ(0.0, ship.yVel);
    }
}

TEST_F(Flight, DiagonalsCarryTheFullSpeedOnBothAxes)
{
    // Pairs of x and y by heading, clockwise from straight up, with y growing downwards.
    const double expected[8][2] = {{0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}, {-2, -2}};
    for (int heading = 0; heading < 8; ++heading) {
        ship = Player(420.0, 420.0);
        ship.heading = heading;
        ship.speed = 2.0;
        ship.update(1, chance, cues);
        // The targets are compared because the velocity itself moves only a quarter in one pass.
        EXPECT_EQ(expected[heading][0], ship.targetXVel) << heading;
        EXPECT_EQ(expected[heading][1], ship.targetYVel) << heading;
    }
}

TEST_F(Flight, TheFourWallsBounceTheShipBackWithOneBumpEach)
{
    struct Case {
        const char* wall;
        double x, y, xVel, yVel;
        double afterX, afterY, afterXVel, afterYVel;
    };
    // The velocity first follows the resting target by a quarter, then the wall reverses it.
    const Case cases[] = {
        {"left", 1.0, 400.0, -3.0, 0.0, 0.0, 400.0, 2.75, 0.0},
        {"right", 812.0, 400.0, 3.0, 0.0, 814.0, 400.0, -2.75, 0.0},
        {"top", 400.0, 1.0, 0.0, -3.0, 400.0, 0.0, 0.0, 2.75},
        {"bottom", 400.0, 812.0, 0.0, 3.0, 400.0, 814.0, 0.0, -2.75},
        {"resting at the left", 0.0, 400.0, 0.0, 0.0, 0.0, 400.0, 0.0, 0.0},
        {"resting at the right", 814.0, 814.0, 0.0, 0.0, 814.0, 814.0, 0.0, 0.0},
    };
    // At the left wall, -3.0 eases to -2.75, which would take x from 1.0 to -1.75; x is held at 0
    // and the velocity becomes 2.75. A ship resting on the limit hears no bump.
    for (const Case& c : cases) {
        ship = Player(c.x, c.y);
        ship.xVel = c.xVel;
        ship.yVel = c.yVel;
        cues.clear();
        const int bumps = heard(cues, Cue::bump);
        ship.update(1, chance, cues);
        EXPECT_EQ(c.afterX, ship.x) << c.wall;
        EXPECT_EQ(c.afterY, ship.y) << c.wall;
        EXPECT_EQ(c.afterXVel, ship.xVel) << c.wall;
        EXPECT_EQ(c.afterYVel, ship.yVel) << c.wall;
        EXPECT_EQ(bumps + (c.xVel != 0 || c.yVel != 0 ? 1 : 0), heard(cues, Cue::bump)) << c.wall;
        EXPECT_EQ(static_cast<int>(c.afterX), ship.box.x) << c.wall;
        EXPECT_EQ(static_cast<int>(c.afterY), ship.box.y) << c.wall;
    }
}

TEST_F(Flight, KnockBackSubtractsThePushAndReverses)
{
    struct Case {
        int dx, dy;
        double xVel, yVel;
    };
    // Each axis becomes -(velocity - push): with a push of 2 and 1, 3.0 gives -1.0 and -1.5 gives
    // 2.5.
    for (const Case& c : {Case{0, 0, -3.0, 1.5}, Case{2, 1, -1.0, 2.5}}) {
        ship.xVel = 3.0;
        ship.yVel = -1.5;
        ship.knockBack(c.dx, c.dy);
        EXPECT_EQ(c.xVel, ship.xVel);
        EXPECT_EQ(c.yVel, ship.yVel);
    }
}

TEST_F(Flight, ASpinTurnsAnEighthEveryThirdPassThenPointsAtRandom)
{
    ship.right = true; // steering is ignored while spinning
    ship.startSpin();
    // Twenty steps of three passes make the spin. Pass 59 is still on step 19, heading 3; pass 60
    // takes the last step.
    for (int f = 1; f < 60; ++f) {
        ship.update(f, chance, cues);
        ASSERT_EQ((f / 3) % 8, ship.heading) << "pass " << f;
        ASSERT_TRUE(ship.spinning);
    }
    ship.shieldActive = true;
    // The new heading is the pass's next draw after the rock chance.
    chance = Chance(99);
    // Drawing from a copy predicts the values without using up the ship's own.
    Chance ahead = chance;
    ASSERT_NE(0, ahead.next() % 900);
    const int expectedHeading = ahead.next() % 8;
    ship.update(60, chance, cues);
    EXPECT_EQ(expectedHeading, ship.heading);
    EXPECT_FALSE(ship.spinning);
    EXPECT_FALSE(ship.shieldActive) << "every spin step switches the field off";

    ship.startSpin();
    ship.spinSteps = 3;
    ship.startSpin();
    // The count returns to 20 instead of adding to the 3 steps left.
    EXPECT_EQ(20, ship.spinSteps) << "a new blow starts the spin again";
}

TEST_F(Flight, TheHurtWindowLastsSixtyUpdates)
{
    ship.health = 100.0;
    ship.takeDamage(3);
    EXPECT_EQ(97.0, ship.health);
    // The first 59 updates stay inside the window and the sixtieth closes it.
    for (int i = 1; i < 60; ++i) {
        fly(1);
        ASSERT_TRUE(ship.isHurt()) << "update " << i;
    }
    fly(1);
    EXPECT_FALSE(ship.isHurt());
}

TEST_F(Flight, TheFieldLastsFiftyPassesAndRechargesForTwoHundred)
{
    ship.shieldActive = true;
    int on = 0;
    while (ship.shieldOn()) {
        fly(1);
        ++on;
    }
    EXPECT_EQ(50, on);
    EXPECT_FALSE(ship.shieldReady);
    int recharge = 0;
    while (!ship.shieldReady) {
        fly(1);
        ++recharge;
    }
    EXPECT_EQ(200, recharge);
    EXPECT_EQ(100.0, ship.energy);
}

TEST_F(Flight, ADestroyedShipIsFrozenUncontrolledAndExploding)
{
    ship.xVel = 2.0;
    ship.speed = 3.0;
    ship.right = true;
    ship.health = 0.0;
    // Starting on a multiple of five makes the first explosion cell advance on the very first
    // pass.
    frame = 5;
    fly(1);
    EXPECT_TRUE(ship.dead);
    EXPECT_FALSE(ship.controlsEnabled);
    EXPECT_EQ(1, ship.deathFrame);
    EXPECT_EQ(7, ship.heading);

    ship.knockBack(3, 3);
    // These are passes 6 to 13, of which only pass 10 moves the explosion on.
    fly(8);
    EXPECT_EQ(420.0, ship.x);
    EXPECT_EQ(420.0, ship.y);
    EXPECT_EQ(2, ship.deathFrame) << "one explosion cell every fifth pass";
    EXPECT_EQ(7, ship.heading);

    // Forced to 7 before steering: a turn flag still held moves it on, on a steering pass.
    fly(1);
    // Pass 14 turns from 7, which wraps round to 0.
    EXPECT_EQ(0, ship.heading);

    const ShipKeys allHeld = {true, true, true, true, true};
    // Cleared by hand, so that a true afterwards could come only from handleInput.
    ship.right = false;
    ship.handleInput(allHeld);
    EXPECT_FALSE(ship.right) << "the flags keep their last sampling";
    EXPECT_FALSE(ship.up);
}

}
