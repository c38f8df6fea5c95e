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
