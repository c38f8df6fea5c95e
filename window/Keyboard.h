#pragma once

#include "game/Events.h"
#include "window/KeyMap.h"

#include <SDL.h>

// The game's input as the window gives it: the events of its queue and the
// keyboard's held keys, translated by a key map into what they mean.

// Takes at most one event from SDL's queue into `event` and, with it, the
// keyboard, both translated by the key map.
PassInput pollInput(const KeyMap& map, SDL_Event& event);

// The ship's keys as the keyboard holds them now.
ShipKeys sampleKeyboard(const KeyMap& map);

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
