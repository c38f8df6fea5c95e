#pragma once

#include <SDL.h>

// The one contact test of the game: true when the two boxes overlap or only touch.
bool boxesOverlap(SDL_Rect a, SDL_Rect b);
