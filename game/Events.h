#pragma once

#include "player/Player.h"

#include <SDL.h>

// What one pass takes in: at most one event and, with it, the ship's keys as
// they were held. Whatever plays the game (the keyboard, a replay, the
// autopilot, the pad) gives the loop its input in this form.
struct PassInput {
    bool tookEvent;
    SDL_Event event;
    ShipKeys keys;
};

// A pass's input of a key going down or up, with the ship's keys as held.
PassInput keyInput(SDLKey key, bool down, const ShipKeys& keys);

// The events the game takes, as the window system sends them, queued for the
// drivers that play the game without a keyboard (the tests, the soak, the
// screenshots).

// The event of a key going down or up.
SDL_Event keyEvent(SDLKey key, bool down = true);

// Queues a key going down or up. The key's held state, which the ship samples, is
// the caller's to set: a driver that holds several keys at once sends the
// event of one of them.
void pushKeyEvent(SDLKey key, bool down = true);

// The window gaining or losing the input focus.
void pushFocusEvent(bool gained);

// A request to close the window.
void pushQuitEvent();
