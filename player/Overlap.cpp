#include "player/Overlap.h"

bool boxesOverlap(SDL_Rect a, SDL_Rect b)
{
    // Widened to int first, so that a far corner such as x + w never wraps at 16 bits.
    const int ax = a.x, ay = a.y, aw = a.w, ah = a.h;
    const int bx = b.x, by = b.y, bw = b.w, bh = b.h;
    // Strict tests: boxes whose edges meet still count as touching.
    if (ax > bx + bw)
        return false;
    if (bx > ax + aw)
        return false;
    if (ay > by + bh)
        return false;
    if (by > ay + ah)
        return false;
    return true;
}
