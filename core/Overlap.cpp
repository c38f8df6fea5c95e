#include "core/Overlap.h"

SDL_Rect boxAt(int x, int y, int w, int h)
{
    SDL_Rect box;
    box.x = static_cast<Sint16>(x);
    box.y = static_cast<Sint16>(y);
    box.w = static_cast<Uint16>(w);
    box.h = static_cast<Uint16>(h);
    return box;
}

void placeBox(SDL_Rect& box, double x, double y)
{
    box.x = static_cast<Sint16>(static_cast<int>(x));
    box.y = static_cast<Sint16>(static_cast<int>(y));
}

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
