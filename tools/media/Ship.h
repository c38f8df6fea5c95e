#pragma once

#include "tools/media/Canvas.h"

// The player's ship, one drawing for the sprite sheet, the title picture and
// the desktop icons.

// Colour of the ship at heading n (0 = up, clockwise in eighth turns), drawn
// `scale` times its sprite size and centred at (cx, cy), at point (px, py);
// false where the ship is not. `lit` turns the engine flame on.
bool shipAt(double px, double py, double cx, double cy, int heading, double scale, Col& c,
            bool lit = true);
