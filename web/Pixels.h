// The browser build draws every frame as the desktop's SDL 1.2 draws it in
// software: each surface is 32-bit pixels in the program's own memory, a blit
// is a copy, a copy through the colour key or a blend at the surface's
// opacity, done here, and the page hands the browser one finished frame a
// pass. Written against plain pixels, so that the desktop's tests hold each
// blit against SDL 1.2's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of a surface, in pixels.
struct Area {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// A surface's pixels, 32 bits each and `pitch` pixels from one row to the
// next, and the area that blits and fills into it may touch.
struct Pixels {
    uint32_t* at = nullptr;
    int w = 0;
    int h = 0;
    int pitch = 0;
    Area clip;

    uint32_t* row(int y) const { return at + static_cast<std::ptrdiff_t>(y) * pitch; }
};

// A stretch [begin, end) of a keyed picture's row with no pixel of the key in it.
struct OpaqueRun {
    int begin;
    int end;
};

// The runs of a keyed picture, row by row: a keyed blit copies them and
// skips everything else, so that a frame with a hole the size of the
// playfield costs its border alone. They are found again whenever the key or
// the picture changes.
struct OpaqueRuns {
    std::vector<int> rowStart; // each row's first run in `runs`, then one past the last row's
    std::vector<OpaqueRun> runs;
};

// Finds the runs of the picture's pixels that differ from the key in the
// bits of `rgb` (its colour, not the byte a pixel leaves unused).
void findOpaqueRuns(const Pixels& picture, uint32_t key, uint32_t rgb, OpaqueRuns& found);

// Clips a blit as SDL_UpperBlit does: the asked part of the source (the
// whole source without one) to the source's bounds, then to the
// destination's clip, keeping the two corners in step. Gives the source's
// part in `from` and, in `to`, where it lands with its size; false when
// nothing is left to draw.
bool clipBlit(const Pixels& source, const Area* asked, const Pixels& destination, Area& from, Area& to);

// Draws `from` of the source at the corner of `to`: whole, or only its runs
// when it is keyed, copied at an opacity of 255 and blended below it as SDL
// 1.2 blends a keyed surface with an alpha of its own.
void blitPixels(const Pixels& source, const Area& from, const OpaqueRuns* runs, uint8_t opacity,
                const Pixels& destination, const Area& to);

// Fills the area, cut to the destination's clip as SDL_FillRect cuts it
// (and left so in `area`); false when nothing of it is left.
bool fillPixels(const Pixels& destination, Area& area, uint32_t colour);
