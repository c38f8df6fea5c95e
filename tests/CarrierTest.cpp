/*
 * Holds the carrier to its rules for creeping after the ship, launching balls, taking rams and
 * outliving the ship. The first tests drive update() or destroyerPass() directly on the fixture's
 * own objects, with the frame number handed in by the test, so movement and the launch countdown
 * can be checked apart. The last one plays a whole game through the title and back, because only
 * there does the carrier's state have to last from one mission to the next.
 */
#include "Support.h"

namespace {

// The carrier in play, a ship, the balls it launches into, the explosion pool and the chance.
class Carrier : public ::testing::Test {
protected:
    Destroyer carrier;
    Player ship{420.0, 420.0};
    Ball ball[ballSlots];
    Particle particle[particleSlots];
    Chance chance{31337};
    Cues cues;

    void SetUp() override { carrier.spawn(chance); }
};

TEST_F(Carrier, CreepsAPixelOnEverySeventhPassOntoTheWholePixelAtTheShip)
{
    carrier.x = -40.0f;
    carrier.y = 420.0f;
    carrier.update(ship, ball, 8, chance);
    EXPECT_EQ(-40.0f, carrier.x) << "only on multiples of 7";
    int steps = 0;
    for (int frame = 7; carrier.x < 0; frame += 7, ++steps)
        carrier.update(ship, ball, frame, chance);
    EXPECT_EQ(40, steps);
    EXPECT_EQ(0, carrier.box.x);

    // Each row is one update on frame 70, a multiple of 7. With the ship at 300.5 and the carrier
    // at 300, the step right gives 301, which is past the ship, so the step left brings it back to
    // 300. From 299 towards 299.5 it goes to 300 and back to 299 in the same way.
    struct Case {
        double shipX;
        float from, to;
    };
    // The second test sees the first one's move.
    for (const Case& c : {Case{300.0, 300.0f, 300.0f}, Case{300.5, 300.0f, 300.0f}, Case{299.5, 300.0f, 299.0f},
                          Case{299.5, 299.0f, 299.0f}}) {
        Player target(c.shipX, 420.0);
        carrier.x = c.from;
        carrier.update(target, ball, 70, chance);
        EXPECT_EQ(c.to, carrier.x) << "ship at " << c.shipX << ", carrier at " << c.from;
    }
}

TEST_F(Carrier, LaunchesBallsIntoDeadLaunchSlotsEvery600UpdatesAroundItsCorner)
{
    carrier.x = -40.0f;
    carrier.y = 100.0f;
    ball[11].placeAt(5, 5);
    // The ship stands exactly where the carrier does and the frame stays at 1, so the carrier
    // never creeps and the launch positions below can be told from its corner. The countdown goes
    // by updates, not by frame numbers.
    Player far(-40.0, 100.0);
    for (int update = 1; update < 600; ++update)
        carrier.update(far, ball, 1, chance);
    for (int i = 0; i < ballSlots; ++i)
        ASSERT_EQ(i == 11, ball[i].isAlive()) << "slot " << i << " before the launch";

    carrier.update(far, ball, 1, chance);
    EXPECT_EQ(600, carrier.launchTimer);
    for (int i = 0; i < ballSlots; ++i)
        EXPECT_EQ(i >= regularBalls, ball[i].isAlive()) << "slot " << i;
    EXPECT_EQ(5.0f, ball[11].x) << "a live ball is left alone";
    for (int i : {10, 12, 13, 14}) {
        // Each ball lands from 20 pixels before the corner to 19 past it on both axes: -40 gives
        // -60 to -21, and 100 gives 80 to 119.
        EXPECT_GE(ball[i].x, -60.0f);
        EXPECT_LE(ball[i].x, -21.0f);
        EXPECT_GE(ball[i].y, 80.0f);
        EXPECT_LE(ball[i].y, 119.0f);
    }

    // A launch that finds every slot alive places nothing and waits 600 more.
    for (int update = 1; update <= 600; ++update)
        carrier.update(far, ball, 1, chance);
    EXPECT_EQ(5.0f, ball[11].x);
    EXPECT_EQ(600, carrier.launchTimer);
}

TEST_F(Carrier, TenRamsOfTheFieldDestroyIt)
{
    carrier.x = 410.0f;
    carrier.y = 410.0f;
    ship.shieldActive = true;
    const int bumps = heard(cues, Cue::bump);
    for (int ram = 1; ram <= 10; ++ram) {
        // Set again before each ram, since the last one left it at -1. Frame 1 keeps the carrier
        // from creeping, so the explosion can be expected at exactly 410.
        ship.xVel = 1.0;
        destroyerPass(carrier, ship, ball, particle, 1, chance, cues);
        EXPECT_EQ(-1.0, ship.xVel) << "the ram reverses the ship, ram " << ram;
        ASSERT_EQ(ram < 10, carrier.isAlive()) << "ram " << ram;
        ASSERT_EQ(ram == 10, particle[0].isActive()) << "ram " << ram;
    }
    EXPECT_EQ(bumps + 10, heard(cues, Cue::bump));
    EXPECT_EQ(410, particle[0].x);
    EXPECT_EQ(410, particle[0].y);
    // Kind 0 marks an empty slot. The carrier's debris goes into the ship's own rubble, within the
    // 40 pixels right of and below the carrier's corner.
    for (const Rubble& r : ship.rubble)
        if (r.kind != 0) {
            EXPECT_TRUE(r.kind == 5 || r.kind == 6);
            EXPECT_TRUE(r.x >= 410 && r.x < 450 && r.y >= 410 && r.y < 450);
        }
}

TEST_F(Carrier, AnUnshieldedShipIsShovedAndSpunOnEveryPassOfContactButNeverHurt)
{
    carrier.x = 410.0f;
    carrier.y = 410.0f;
    ship.hurt = true;
    const int bumps = heard(cues, Cue::bump);
    for (int pass = 0; pass < 5; ++pass) {
        // Cleared before each pass, so that every contact has to set the spin anew.
        ship.spinning = false;
        destroyerPass(carrier, ship, ball, particle, 1, chance, cues);
        EXPECT_TRUE(ship.spinning) << "the hurt window plays no part";
    }
    EXPECT_EQ(bumps + 5, heard(cues, Cue::bump));
    EXPECT_EQ(200.0, ship.health);
    EXPECT_EQ(10, carrier.hitPoints);
}

using CarrierAtTheTitle = GameTest;

TEST_F(CarrierAtTheTitle, ALiveCarrierSurvivesTheShipsDestructionUntouched)
{
    startMission();
    game.destroyer.spawn(game.chance);
    game.destroyer.x = 100.0f;
    game.destroyer.y = 100.0f;
    // Neither a new carrier's 10 nor zero, so that a respawn on the way through the title would
    // show.
    game.destroyer.hitPoints = 4;
    game.player.health = 0.0;
    runPasses(deathWait + 1);
    ASSERT_FALSE(game.started);
    ASSERT_TRUE(game.destroyer.isAlive());
    const int timer = game.destroyer.launchTimer;
    runPasses(50);
    EXPECT_EQ(timer, game.destroyer.launchTimer) << "frozen on the title";
    startMission();
    // Starting the mission already runs one update of the carrier, hence one less.
    EXPECT_EQ(timer - 1, game.destroyer.launchTimer) << "and on its way again";
    EXPECT_EQ(4, game.destroyer.hitPoints);

    pushKeyEvent(SDLK_p);
    runPasses(10);
    EXPECT_EQ(timer - 1, game.destroyer.launchTimer) << "a pause stops its countdown";
}

}
