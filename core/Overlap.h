#pragma once

#include <SDL.h>

// The one contact test of the game: true when the two boxes overlap or only touch.
bool boxesOverlap(SDL_Rect a, SDL_Rect b);

// A box at (x, y) of the given size, in SDL's 16-bit fields.
SDL_Rect boxAt(int x, int y, int w, int h);

// Moves a box's corner to a position, each coordinate truncated toward zero.
void placeBox(SDL_Rect& box, double x, double y);
