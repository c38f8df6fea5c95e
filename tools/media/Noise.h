#pragma once

#include <cstdint>

// The generator's only sources of chance: fixed-seed xorshift streams and
// integer hashes, so that every run paints and sounds exactly the same.

const double PI = 3.14159265358979323846;

// A xorshift stream; the same seed always gives the same numbers.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    // The next 32 random bits.
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Evenly spread over [0, 1).
    double uni() { return next() / 4294967296.0; }
    // Evenly spread over [a, b).
    double range(double a, double b) { return a + (b - a) * uni(); }
};

// A number in [0, 1) fixed by a lattice point and a seed: speckles and noise lattices.
double hval(int x, int y, int z, uint32_t seed);

// v folded into [0, period), for pictures that wrap round; v itself without a period.
int wrapi(int v, int period);

// Smooth value noise in [0, 1) over the plane; tiles every `period` lattice cells when given.
double vnoise2(double x, double y, uint32_t seed, int period = 0);

// Octaves of vnoise2 summed for clouds, grain and ragged edges; tiles like it.
double fbm2(double x, double y, uint32_t seed, int octaves, int period = 0);

// Smooth value noise in [0, 1) through space.
double vnoise3(double x, double y, double z, uint32_t seed);

// Octaves of vnoise3 summed, for land, ice and clouds wrapped round a globe.
double fbm3(double x, double y, double z, uint32_t seed, int octaves);

// v held to [0, 1]: for blends, ramps and light levels.
double clamp01(double v);
