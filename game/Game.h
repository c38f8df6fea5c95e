#pragma once

#include "aliens/Ball.h"
#include "aliens/DBall.h"
#include "aliens/Destroyer.h"
#include "aliens/MissileShot.h"
#include "aliens/Particle.h"
#include "core/Chance.h"
#include "core/Constants.h"
#include "core/Cues.h"
#include "game/Events.h"
#include "player/Player.h"

#include <numeric>

// What one pass did, as plain data for whatever follows the run: the sounds
// to start, in their order, and the moments that a window, a recorder or a
// scoreboard cares about.
struct PassReport {
    Cues sounds;
    // The pass's Enter began a mission; its first pass of play is this one.
    bool missionBegun;
    // Rocks and debris that reached the collector on this pass.
    int deliveries;
    // The ship was destroyed on this pass: its explosion begins.
    bool shipLost;
    // The wreck's wait is over and the game is back on its title.
    bool backToTitle;
    // The laser is fully charged: the mission is complete and its ending begins.
    bool missionCompleted;
    // The ending's moments: the beam gives way to the earth's white flash,
    // then the black screen with its closing words.
    bool earthExploded;
    bool closingWords;

    // Nothing done yet: the state at a pass's start.
    void clear()
    {
        sounds.clear();
        missionBegun = shipLost = backToTitle = missionCompleted = earthExploded = closingWords = false;
        deliveries = 0;
    }
};

// One game, with everything the rules touch while it runs: its chance, where
// it stands, the ship, the aliens and the counters. Nothing of it is the
// process's, so games can run side by side, each on its own seed, on one
// thread or on several. It knows nothing of a window: what a pass did is
// said in its report, for the window to draw and play.
struct Game {
    // The game's random numbers, seeded with the run's seed. It comes first:
    // every draw of the rules is from it, the aliens' own places included.
    Chance chance;
    // Where the game stands: a mission runs, it is paused, the laser is fully charged.
    bool started;
    bool paused;
    bool missionComplete;
    bool quit;
    Player player;
    Ball ball[ballSlots];
    DBall dball;
    MissileShot missileshot;
    Destroyer destroyer;
    Particle particle[particleSlots];
    int deathStart;
    // The ending's timeline: passes since the pass that completed the
    // mission (0 on that pass), counted up to the closing words and no further.
    int endingPasses;
    int frameCount;
    int colorPulse;
    bool pulseUp;
    // What the latest pass did.
    PassReport report;

    // The game on its title, its chance seeded with the run's seed. The
    // aliens wait just off the screen at places drawn in the order of the
    // members above: the balls, the chaser, the gunship, then the carrier.
    explicit Game(unsigned seed);
};

// Passes a dead ship is left on the screen before the game returns to the title.
const int deathWait = 2 * framesPerSecond;

// The charge that completes the mission.
const int fullCharge = 100;

// The ending: the beam for two seconds, then two seconds of white, then the
// black screen, counted in passes from the one that completed the mission.
const int beamPasses = 120;
const int whitePasses = 240;

// Every rule that looks at the pass's number looks at it modulo one of these
// periods, so a game whose mission begins a multiple of their least common
// multiple passes later plays that mission the same, pass for pass.
constexpr int rulesPeriod = std::lcm(std::lcm(std::lcm(Player::steeringPeriod, Player::spinPeriod),
                                               std::lcm(Player::animationPeriod, Player::driftPeriod)),
                                      std::lcm(Particle::cellPeriod, Destroyer::creepPeriod));

// Start-up after the window and the media are up: the first rock, at the top-left corner.
void giveFirstRock(Game& game);

// One pass of the rules, the one way every game is played: the pass's input
// acted on, the update phase while a mission is played (the colour pulse
// while none is), the ending's timeline, and the pass counted. What it did is
// in the game's report, returned, until the next pass. It touches nothing but
// the game, so passes of many games can run on as many threads at once.
const PassReport& playPass(Game& game, const PassInput& input);

// The update phase while a mission is being played, then the colour pulse
// when none is.
void stepGame(Game& game);

// Acts on a pass's input: the ship samples its keys on a pass that took an
// event; start, pause, quit, the window's close and a lost focus act on the game.
void applyInput(Game& game, const PassInput& input);

// True while a mission is being played: started, not paused, not complete.
bool playing(const Game& game);

// The update phase: the ship's part, then the aliens' part.
void updatePhase(Game& game);

// The ship's own update, then its death and the full charge.
void updateShip(Game& game);

// The balls, the gunship, the chaser and the carrier in this order, each with
// its spawn rule, its motion and its contacts, then the explosions.
void updateAliens(Game& game);

// A dead ship: the explosion once, then the title screen after the wait.
void handleDeath(Game& game);

// Back to the title after a loss, with a repaired ship and an empty charge.
void returnToTitle(Game& game);

// Advances the red-to-orange pulse of the screen texts.
void advancePulse(Game& game);

// The ending's next pass: the laser fires on the pass that completed the
// mission, the earth explodes when the beam has shone its two seconds.
void advanceEnding(Game& game);

// The ending has reached its black screen and closing words.
bool closingWordsShown(const Game& game);
