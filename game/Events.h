#pragma once

#include "player/Player.h"

#include <SDL.h>

// What a key means to the game: the ship's five keys, the three the game
// acts on, and the window's two (the sound and fullscreen), which never reach
// the rules; none for a key that means nothing.
enum class Action { up, down, left, right, field, start, pause, quit, mute, fullscreen, none };
const int actionCount = 10;

// An event as the game takes it, keys already translated into what they mean.
struct PassEvent {
    enum Kind { press, release, focus, close, other };
    Kind kind;
    // A key pressed or let go: its action.
    Action action;
    // The window's focus changing, as SDL says it: gained or lost, and which focus.
    Uint8 gain;
    Uint8 state;
};

// What one pass takes in: at most one event and, with it, the ship's keys as
// they were held. Whatever plays the game (the keyboard, a replay, the
// autopilot, the pad) gives the loop its input in this form.
struct PassInput {
    bool tookEvent;
    PassEvent event;
    ShipKeys keys;
};

// A pass's input of a key going down or up, with the ship's keys as held.
PassInput keyInput(Action action, bool down, const ShipKeys& keys);

// A pass's input of an event of another kind: the window's close, its focus
// (gained or lost, and which), or anything else.
PassInput eventInput(PassEvent::Kind kind, const ShipKeys& keys, Uint8 gain = 0, Uint8 state = 0);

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
