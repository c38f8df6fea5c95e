#pragma once

#include "core/Box.h"

// The one contact test of the game: true when the two boxes overlap or only touch.
bool boxesOverlap(Box a, Box b);

// A box at (x, y) of the given size, in the box's 16-bit fields.
Box boxAt(int x, int y, int w, int h);

// Moves a box's corner to a position, each coordinate truncated toward zero.
void placeBox(Box& box, double x, double y);
