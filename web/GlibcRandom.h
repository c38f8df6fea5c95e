#pragma once

#include <cstdint>

// The C library's random numbers as the desktop's glibc makes them: its
// additive feedback generator, r[i] = r[i−3] + r[i−31], seeded through
// multiplications by 16807, the first 310 numbers thrown away, each number
// shifted right by one. The game's rules draw from rand(), so a browser build
// that plays the same game pass for pass must draw the same numbers.
class GlibcRandom {
public:
    explicit GlibcRandom(unsigned seed = 1) { reseed(seed); }

    // srand: starts the numbers of this seed.
    void reseed(unsigned seed);
    // rand: the next number, from 0 to 2³¹ − 1.
    int next();

private:
    int32_t table[31];
    int front;
    int rear;
};
