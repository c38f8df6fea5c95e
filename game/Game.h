#pragma once

#include "aliens/Ball.h"
#include "aliens/DBall.h"
#include "aliens/Destroyer.h"
#include "aliens/MissileShot.h"
#include "aliens/Particle.h"
#include "core/Constants.h"
#include "core/Timer.h"
#include "game/Events.h"
#include "game/KeyMap.h"
#include "player/Player.h"

#include <SDL.h>

// The game's state: a mission runs, it is paused, the laser is fully charged.
extern bool started;
extern bool paused;
extern bool missionComplete;

// The input event taken by the latest pass.
extern SDL_Event event;

// Everything the loop owns for the whole run, built in this order once the
// random generator is seeded (the aliens draw random numbers as they are built).
struct Game {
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

    Game();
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

// One pass of the rules alone: input, update and count, with nothing drawn.
// What only the drawing changes (the heading drawn, the ending's timeline)
// is left as it was; everything else goes as in a drawn pass.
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

// Takes at most one event from SDL's queue and, with it, the keyboard, both
// translated by the key map.
PassInput pollInput(const KeyMap& map);

// The ship's keys as the keyboard holds them now.
ShipKeys sampleKeyboard(const KeyMap& map);

// Acts on a pass's input: the ship samples its keys on a pass that took an
// event; start, pause, quit, the window's close and a lost focus act on the game.
void applyInput(Game& game, const PassInput& input);

// Takes at most one input event, under the game's own keys, and acts on it.
void takeInput(Game& game);

// True while a mission is being played: started, not paused, not complete.
bool playing();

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
