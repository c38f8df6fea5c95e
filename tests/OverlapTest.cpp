/*
 * Runs boxesOverlap over a table of box pairs, asking about each pair in both orders. The table
 * fixes the rule that boxes which only touch, at an edge, a corner or a single point, do overlap.
 */
#include "core/Overlap.h"

#include <gtest/gtest.h>

namespace {

struct OverlapCase {
    const char* name;
    Box a;
    Box b;
    bool overlap;
};

// A box at 0 of width 26 reaches 26, so one at 26 touches and one at 27 does not. From -18, a
// width of 72 reaches 54: 40 is within, 55 is not. 30000 + 10000 is past 32767, so 16-bit sums
// would go negative and miss.
const OverlapCase overlapCases[] = {
    {"edges that only meet touch", boxAt(0, 0, 26, 26), boxAt(26, 0, 26, 26), true},
    {"one pixel apart", boxAt(0, 0, 26, 26), boxAt(27, 0, 26, 26), false},
    {"meeting below", boxAt(0, 0, 26, 26), boxAt(0, 26, 26, 26), true},
    {"one pixel below", boxAt(0, 0, 26, 26), boxAt(0, 27, 26, 26), false},
    {"empty boxes at one point", boxAt(5, 5, 0, 0), boxAt(5, 5, 0, 0), true},
    {"empty boxes a pixel apart", boxAt(5, 5, 0, 0), boxAt(6, 5, 0, 0), false},
    {"negative corner keeps its sign", boxAt(-18, 100, 72, 72), boxAt(40, 150, 26, 26), true},
    {"negative corner just out of reach", boxAt(-18, 100, 72, 72), boxAt(55, 150, 26, 26), false},
    {"far corner does not wrap at 16 bits", boxAt(30000, 0, 10000, 10), boxAt(32000, 0, 10, 10), true},
    {"one inside the other", boxAt(0, 0, 100, 100), boxAt(40, 40, 5, 5), true},
    {"diagonal corners meeting", boxAt(0, 0, 10, 10), boxAt(10, 10, 10, 10), true},
    {"diagonal, apart on one axis only", boxAt(0, 0, 10, 10), boxAt(11, 10, 10, 10), false},
};

TEST(BoxesOverlap, DecidesEveryCaseTheSameWayWhicheverBoxComesFirst)
{
    for (const OverlapCase& c : overlapCases) {
        EXPECT_EQ(c.overlap, boxesOverlap(c.a, c.b)) << c.name;
        EXPECT_EQ(c.overlap, boxesOverlap(c.b, c.a)) << c.name << " (swapped)";
    }
}

}
