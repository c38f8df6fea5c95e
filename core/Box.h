#pragma once

#include <cstdint>

// A rectangle of the playfield, in the 16-bit fields every box of the game
// has always had: a corner that is cut to 16 bits, a size that is never
// negative. The window's drawing takes a box as a rectangle of its own kind.
struct Box {
    int16_t x;
    int16_t y;
    uint16_t w;
    uint16_t h;
};
