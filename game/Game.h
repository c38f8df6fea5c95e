#pragma once

#include "aliens/Ball.h"
#include "aliens/DBall.h"
#include "aliens/Destroyer.h"
#include "aliens/MissileShot.h"
#include "aliens/Particle.h"
#include "core/Chance.h"
#include "core/Constants.h"
#include "core/Timer.h"
#include "game/Events.h"
#include "game/KeyMap.h"
#include "player/Player.h"

#include <SDL.h>

// One game, with everything the rules touch while it runs: its chance, where
// it stands, the ship, the aliens and the counters. Nothing of it is the
// process's, so games can run side by side, each on its own seed, on one
// thread or on several; only the media are shared (and a game played on the
// side is kept unheard, core/Unheard.h).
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
    int endingStart;
    int frameCount;
    int colorPulse;
    bool pulseUp;
    Timer fps;
    // The window system's event the latest pass took from its queue, as it
    // came, before the key map translated it.
    SDL_Event event;

    // The game on its title, its chance seeded with the run's seed. The
    // aliens wait just off the screen at places drawn in the order of the
    // members above: the balls, the chaser, the gunship, then the carrier.
    explicit Game(unsigned seed);
};

// Passes a dead ship is left on the screen before the game returns to the title.
const int deathWait = 2 * framesPerSecond;

// The charge that completes the mission.
const int fullCharge = 100;

// Start-up after the window and the media are up: the first rock, at the top-left corner.
void giveFirstRock(Game& game);

// One pass of the loop, all but its pacing: input, update, colour pulse, draw,
// flip and count. False when the screen could not be flipped.
bool runPass(Game& game, const PassInput& input);

// The same with the input taken from SDL's queue and the keyboard, under the game's own keys.
bool runPass(Game& game);

// One pass of the rules alone: input, update and count, with nothing drawn
// and nothing heard. What only the drawing changes (the heading drawn, the
// ending's timeline) is left as it was; everything else goes as in a drawn
// pass. It touches nothing but the game, so passes of many games can run on
// as many threads at once.
void runUndrawnPass(Game& game, const PassInput& input);

// The update phase while a mission is being played, then the colour pulse
// when none is.
void stepGame(Game& game);

// Flips the drawn frame onto the screen and counts the pass; false when the flip failed.
bool showFrame(Game& game);

// How a frame reaches the screen: a plain flip of the frame until the program
// that owns the window puts its own presenter here (one that scales the frame
// to the window).
extern int (*flipScreen)(SDL_Surface*);

// Takes at most one event from SDL's queue, kept as the game's event, and,
// with it, the keyboard, both translated by the key map.
PassInput pollInput(Game& game, const KeyMap& map);

// The ship's keys as the keyboard holds them now.
ShipKeys sampleKeyboard(const KeyMap& map);

// Acts on a pass's input: the ship samples its keys on a pass that took an
// event; start, pause, quit, the window's close and a lost focus act on the game.
void applyInput(Game& game, const PassInput& input);

// Takes at most one input event, under the game's own keys, and acts on it.
void takeInput(Game& game);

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

// Sleeps out the rest of the pass's frame.
void waitOutFrame(const Timer& fps);
