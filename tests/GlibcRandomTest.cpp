#include "web/GlibcRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The browser build draws its random numbers from this generator; it must be
// glibc's own, number for number, or a seed would play another game there.
TEST(GlibcRandom, DrawsWhatTheDesktopsRandDrawsForEverySeed)
{
    for (unsigned seed : {0u, 1u, 42u, 1765870512u, 4294967295u}) {
        srand(seed);
        GlibcRandom browser(seed);
        int differing = 0;
        for (int draw = 0; draw < 100000; ++draw)
            differing += browser.next() != rand();
        EXPECT_EQ(0, differing) << "seed " << seed;
    }
    srand(1);
}

}
