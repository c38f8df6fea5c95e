#pragma once

#include <SDL.h>

// Draws a frame into a square of another surface of the same 32-bit pixel
// format, scaled: pixel-sharp, each pixel a block, at whole multiples;
// nearest pixel when enlarging by a fraction, which keeps the edges sharp;
// and smooth, each pixel a blend of its neighbours, when shrinking, so that
// the screen texts stay readable.
void scaleFrame(SDL_Surface* frame, SDL_Surface* target, const SDL_Rect& where);
