#pragma once

#include "player/Player.h"

#include <cstdint>
#include <string>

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
    // The window's focus changing, as the window system says it: gained or
    // lost, and which focus (the flags below).
    uint8_t gain;
    uint8_t state;
};

// Which focus a focus event is about, with the values the window system
// gives them (and every replay file keeps): the mouse, the keyboard, or the
// window shown at all (not minimised).
const uint8_t mouseFocus = 0x01;
const uint8_t inputFocus = 0x02;
const uint8_t windowShown = 0x04;

// What one pass takes in: at most one event and, with it, the ship's keys as
// they were held. Whatever plays the game (the keyboard, a replay, the
// autopilot, the pad) gives the loop its input in this form.
struct PassInput {
    bool tookEvent;
    PassEvent event;
    ShipKeys keys;
};

// The action's name as a player writes it in the settings and a replay
// keeps it: "up", "field", "fullscreen".
const char* actionName(Action action);

// The action of that name; false for a name that is none.
bool actionNamed(const std::string& name, Action& action);

// A pass's input of a key going down or up, with the ship's keys as held.
PassInput keyInput(Action action, bool down, const ShipKeys& keys);

// A pass's input of an event of another kind: the window's close, its focus
// (gained or lost, and which), or anything else.
PassInput eventInput(PassEvent::Kind kind, const ShipKeys& keys, uint8_t gain = 0, uint8_t state = 0);
