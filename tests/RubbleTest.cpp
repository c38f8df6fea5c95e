#include "Support.h"

#include "player/Player.h"

namespace {

// A seed whose first draw brings a rock (one chance in 900) from the given edge.
unsigned seedForRockFrom(int edge)
{
    for (unsigned seed = 1;; ++seed) {
        Chance chance(seed);
        if (chance.next() % 900 == 0 && chance.next() % 4 == edge)
            return seed;
    }
}

// A ship at rest, a rubble table, the chance, and passes counted from a given frame.
class Rubbles : public ::testing::Test {
protected:
    Player ship{420.0, 420.0};
    Chance chance{12345};
    Cues cues;

    // A pass that is not a drift pass.
    void plainPass(int frame = 1) { ship.update(frame, chance, cues); }
    // A drift pass: the frame count is a multiple of 20.
    void driftPass(int frame = 20) { ship.update(frame, chance, cues); }
};

TEST_F(Rubbles, ARockAppearsJustOutsideTheEdgeThatTheDrawsPick)
{
    for (int edge = 0; edge < 4; ++edge) {
        const unsigned seed = seedForRockFrom(edge);
        Chance ahead(seed);
        ahead.next();
        ahead.next();
        const int along = ahead.next() % 840;
        const int kind = ahead.next() % 4 + 1;
        const int expectedX[4] = {-18, along, 840, along};
        const int expectedY[4] = {along, -18, along, 840};

        ship = Player(420.0, 420.0);
        ship.addRubble(1, 2, 3);
        chance = Chance(seed);
        plainPass();
        EXPECT_EQ(expectedX[edge], ship.rubble[1].x) << "edge " << edge;
        EXPECT_EQ(expectedY[edge], ship.rubble[1].y) << "edge " << edge;
        EXPECT_EQ(kind, ship.rubble[1].kind) << "edge " << edge;
    }
}

TEST_F(Rubbles, AFullTableDrawsOnlyTheChanceAndKeepsEveryRock)
{
    chance = Chance(seedForRockFrom(2));
    Chance ahead = chance;
    ahead.next();
    for (int i = 0; i < Player::rubbleSlots; ++i)
        ship.addRubble(100 + i, 100, 1);
    plainPass();
    EXPECT_EQ(ahead.next(), chance.next()) << "only the chance was drawn";
    for (int i = 0; i < Player::rubbleSlots; ++i)
        EXPECT_EQ(100 + i, ship.rubble[i].x);
}

TEST_F(Rubbles, RocksDriftAPixelTowardTheShipOnEveryTwentiethPassOnly)
{
    struct Case {
        double ship;
        int rock;
        int after;
    };
    // The two tests run one after the other, so a rock less than a pixel short stays put.
    const Case cases[] = {{420.0, -18, -17}, {50.0, 100, 99}, {100.0, 100, 100}, {99.5, 100, 100}, {100.5, 100, 101}};
    for (const Case& c : cases) {
        // The ship far below, out of reach, so only the drift moves the rock.
        ship = Player(c.ship, 800.0);
        ship.addRubble(c.rock, 300, 1);
        plainPass(21);
        EXPECT_EQ(c.rock, ship.rubble[0].x) << "no drift off the twentieth passes";
        driftPass(40);
        EXPECT_EQ(c.after, ship.rubble[0].x) << "ship " << c.ship << " rock " << c.rock;
        EXPECT_EQ(301, ship.rubble[0].y);
    }
}

TEST_F(Rubbles, TheCaptureZoneReachesFiftyFourPixelsBeforeAndFortyFourBeyond)
{
    struct Case {
        int rockX, rockY;
        bool captured;
    };
    // The rock first drifts a pixel toward the ship at (600, 600); the zone
    // test then sees it 54 pixels before or 44 beyond the ship's corner.
    const Case cases[] = {
        {545, 545, true},  // drifts to (546, 546): 54 before on both axes
        {544, 600, false}, // drifts to 545: 55 before
        {545, 600, true},
        {645, 645, true},  // drifts to (644, 644): 44 beyond
        {646, 600, false}, // drifts to 645: 45 beyond
        {600, 646, false},
        {600, 544, false},
    };
    for (const Case& c : cases) {
        ship = Player(600.0, 600.0);
        ship.addRubble(c.rockX, c.rockY, 2);
        driftPass();
        EXPECT_EQ(c.captured ? 0 : -1, ship.collecting) << c.rockX << ", " << c.rockY;
    }

    ship = Player(256.0, 256.0);
    ship.addRubble(300, 300, 1);
    plainPass();
    EXPECT_EQ(-1, ship.collecting) << "capture only on a twentieth pass";
    driftPass();
    EXPECT_EQ(0, ship.collecting);
}

TEST_F(Rubbles, TheLowestRockInReachIsTakenAndADestroyedShipTakesNone)
{
    ship.addRubble(900, 900, 1);
    ship.addRubble(430, 430, 2);
    ship.addRubble(410, 410, 3);
    ship.health = 0.0;
    plainPass();
    ASSERT_TRUE(ship.dead);
    driftPass();
    EXPECT_EQ(-1, ship.collecting);

    ship = Player(420.0, 420.0);
    ship.addRubble(900, 900, 1);
    ship.addRubble(430, 430, 2);
    ship.addRubble(410, 410, 3);
    driftPass();
    EXPECT_EQ(1, ship.collecting);
}

TEST_F(Rubbles, ATowedRockCoversAThirdOfTheWayEachPassAndStopsShortFromTheLeft)
{
    ship = Player(100.0, 100.0);
    ship.addRubble(10, 104, 1);
    ship.collecting = 0;
    const int fromLeft[] = {41, 62, 76, 85, 91, 95, 98, 100, 101, 102, 102, 102};
    for (int expected : fromLeft) {
        plainPass();
        ASSERT_EQ(expected, ship.rubble[0].x);
    }
    EXPECT_EQ(104, ship.rubble[0].y) << "already centred on this axis";

    ship = Player(100.0, 100.0);
    ship.addRubble(190, 160, 1);
    ship.collecting = 0;
    for (int i = 0; i < 20; ++i)
        plainPass();
    EXPECT_EQ(104, ship.rubble[0].x) << "from the right it reaches the centre";
    EXPECT_EQ(104, ship.rubble[0].y) << "and from below";
}

// A ship over the collector with rocks to deliver.
class Delivery : public Rubbles {
protected:
    void SetUp() override
    {
        Rubbles::SetUp();
        ship = Player(405.0, 767.0);
        ship.health = 100.0;
    }

    void towOver(int slot)
    {
        ship.rubble[slot] = Rubble{409, 771, 4};
        ship.collecting = slot;
    }
};

TEST_F(Delivery, ADeliveryChargesTheLaserAndRepairsTheShip)
{
    towOver(0);
    const int collects = heard(cues, Cue::collect), powerups = heard(cues, Cue::powerup);
    plainPass();
    EXPECT_EQ(0, ship.rubble[0].kind);
    EXPECT_EQ(-1, ship.collecting);
    EXPECT_EQ(1, ship.charge());
    EXPECT_EQ(105.0, ship.health);
    EXPECT_EQ(collects + 1, heard(cues, Cue::collect));
    EXPECT_EQ(powerups, heard(cues, Cue::powerup));
}

TEST_F(Delivery, EveryTenthDeliveryStrengthensHullAndField)
{
    towOver(0);
    ship.collected = 9;
    ship.energy = 60.0;
    const int collects = heard(cues, Cue::collect), powerups = heard(cues, Cue::powerup);
    plainPass();
    EXPECT_EQ(10, ship.charge());
    EXPECT_EQ(110.0, ship.health);
    EXPECT_EQ(205.0, ship.maxHealth);
    EXPECT_EQ(105.0, ship.maxEnergy);
    EXPECT_EQ(60.0 + 5.0 + 0.75, ship.energy) << "the stronger recharge already counts";
    EXPECT_DOUBLE_EQ(1.95, ship.energyDrain);
    EXPECT_EQ(0.75, ship.energyRegen);
    EXPECT_EQ(collects + 1, heard(cues, Cue::collect));
    EXPECT_EQ(powerups + 1, heard(cues, Cue::powerup));
}

TEST_F(Delivery, TwoRocksCanBeDeliveredInOnePassEachWithItsBonus)
{
    towOver(0);
    ship.rubble[1] = Rubble{411, 773, 6};
    ship.collected = 9;
    const int collects = heard(cues, Cue::collect), powerups = heard(cues, Cue::powerup);
    driftPass();
    EXPECT_EQ(11, ship.charge());
    EXPECT_EQ(0, ship.rubble[1].kind);
    EXPECT_EQ(collects + 2, heard(cues, Cue::collect));
    EXPECT_EQ(powerups + 1, heard(cues, Cue::powerup));
}

TEST_F(Delivery, ADeliveryCannotLiftHealthOverItsLimit)
{
    towOver(0);
    ship.health = 199.0;
    plainPass();
    EXPECT_EQ(200.0, ship.health);
}

}
