#include "player/Overlap.h"

#include <gtest/gtest.h>

namespace {

SDL_Rect box(int x, int y, int w, int h)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w);
    r.h = static_cast<Uint16>(h);
    return r;
}

struct OverlapCase {
    const char* name;
    SDL_Rect a;
    SDL_Rect b;
    bool overlap;
};

const OverlapCase overlapCases[] = {
    {"edges that only meet touch", box(0, 0, 26, 26), box(26, 0, 26, 26), true},
    {"one pixel apart", box(0, 0, 26, 26), box(27, 0, 26, 26), false},
    {"meeting below", box(0, 0, 26, 26), box(0, 26, 26, 26), true},
    {"one pixel below", box(0, 0, 26, 26), box(0, 27, 26, 26), false},
    {"empty boxes at one point", box(5, 5, 0, 0), box(5, 5, 0, 0), true},
    {"empty boxes a pixel apart", box(5, 5, 0, 0), box(6, 5, 0, 0), false},
    {"negative corner keeps its sign", box(-18, 100, 72, 72), box(40, 150, 26, 26), true},
    {"negative corner just out of reach", box(-18, 100, 72, 72), box(55, 150, 26, 26), false},
    {"far corner does not wrap at 16 bits", box(30000, 0, 10000, 10), box(32000, 0, 10, 10), true},
    {"one inside the other", box(0, 0, 100, 100), box(40, 40, 5, 5), true},
    {"diagonal corners meeting", box(0, 0, 10, 10), box(10, 10, 10, 10), true},
    {"diagonal, apart on one axis only", box(0, 0, 10, 10), box(11, 10, 10, 10), false},
};

TEST(BoxesOverlap, DecidesEveryCaseTheSameWayWhicheverBoxComesFirst)
{
    for (const OverlapCase& c : overlapCases) {
        EXPECT_EQ(c.overlap, boxesOverlap(c.a, c.b)) << c.name;
        EXPECT_EQ(c.overlap, boxesOverlap(c.b, c.a)) << c.name << " (swapped)";
    }
}

}
