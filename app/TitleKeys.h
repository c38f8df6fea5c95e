#pragma once

#include "app/Session.h"
#include "game/Game.h"
#include "window/KeyMap.h"

#include <SDL.h>

// The title's way to the game's other screens: a letter for each, on a line
// of its own under the title's, which Enter and Escape keep their meaning
// beside. With a pad plugged in, the line names the pad's way, Back.

// The screen a key pressed on the title opens, or Next::title for a key that
// opens none. A key the player gave to starting, quitting, the sound or the
// window keeps that meaning; the ship's keys do nothing on the title, so a
// letter that steers in a mission still opens its screen here.
Next titleKeyScreen(SDLKey key, const KeyMap& map);

// The line of keys, for a keyboard or for a pad.
const char* titleKeyLine(bool pad);

// Where the line goes: under the title's last line and its best time and day.
const int titleKeyLineY = 770;

// Draws the line over the title.
void drawTitleKeys(const Game& game, bool pad);

// A tap or a click on the title, as the browser's page hands it to the game:
// an event of its own, with the point in the screen's pixels.
SDL_Event titleTapEvent(int x, int y);

// The screen a tap on the title opens: the one whose word on the line of keys
// it lands on, as that word's letter would, or the pad's list where the line
// names the pad's way; Next::title for any other event or a tap elsewhere.
// A thumb is wider than the line's letters, so each word reaches halfway
// across the gaps beside it (the outer ones to the screen's edges), and from
// a little above the line to the screen's foot.
Next titleTapScreen(const SDL_Event& event, bool pad);

// How far above the line a tap still reaches it.
const int titleTapReach = 24;
