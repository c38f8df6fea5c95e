#include "core/Overlap.h"

Box boxAt(int x, int y, int w, int h)
{
    Box box;
    box.x = static_cast<int16_t>(x);
    box.y = static_cast<int16_t>(y);
    box.w = static_cast<uint16_t>(w);
    box.h = static_cast<uint16_t>(h);
    return box;
}

void placeBox(Box& box, double x, double y)
{
    box.x = static_cast<int16_t>(static_cast<int>(x));
    box.y = static_cast<int16_t>(static_cast<int>(y));
}

bool boxesOverlap(Box a, Box b)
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
