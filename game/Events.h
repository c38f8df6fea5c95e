#pragma once

#include <SDL.h>

// Queues the events the game takes, as the window system sends them: for the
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
