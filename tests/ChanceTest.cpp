#include "core/Chance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Every replay was recorded with the numbers the C library's rand() draws on
// Debian's glibc, and the game's own chance must draw them number for
// number, or a seed would play another game. Only this test still calls
// rand(): to hold the chance against it.
TEST(Chance, DrawsWhatGlibcsRandDrawsNumberForNumberOnEverySeed)
{
    // Zero (which glibc takes as one), the edges of the range, the golden
    // replays' seeds, a daily run's, the clock's, then a spread of others.
    std::vector<unsigned> seeds = {0u,   1u,        2u,          3u,          4u,          7u,         10u,
                                   42u, 20261216u, 1765870512u, 2147483647u, 2147483648u, 4294967295u};
    for (unsigned seed = 12345; seeds.size() < 40; seed = seed * 2654435761u + 1)
        seeds.push_back(seed);
    for (size_t i = 0; i < seeds.size(); ++i) {
        // The first few a million numbers down, as far as a long run draws; the rest 100,000.
        const int draws = i < 5 ? 1000000 : 100000;
        srand(seeds[i]);
        Chance chance(seeds[i]);
        int differing = 0, first = -1;
        for (int draw = 0; draw < draws; ++draw)
            if (chance.next() != rand() && differing++ == 0)
                first = draw;
        EXPECT_EQ(0, differing) << "seed " << seeds[i] << ", first at draw " << first;
    }
}

// A game copied (a benchmark's start, a test's look ahead) draws on as the
// original does, and a chance seeded anew starts its numbers again.
TEST(Chance, ACopyDrawsOnAsTheOriginalAndReseedingStartsTheNumbersAgain)
{
    Chance chance(77);
    for (int draw = 0; draw < 1000; ++draw)
        chance.next();
    Chance copy = chance;
    int differing = 0;
    for (int draw = 0; draw < 10000; ++draw)
        differing += copy.next() != chance.next();
    EXPECT_EQ(0, differing);

    chance.reseed(20261216);
    Chance fresh(20261216);
    differing = 0;
    for (int draw = 0; draw < 10000; ++draw)
        differing += fresh.next() != chance.next();
    EXPECT_EQ(0, differing);
}

}
