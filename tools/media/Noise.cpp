/*
 * Builds repeatable noise in steps: a lattice point and seed are hashed to a number, neighbouring
 * numbers are blended smoothly, and octaves of that are summed. No state is kept between calls, so
 * a result depends on the arguments alone.
 */
#include "tools/media/Noise.h"

#include <cmath>

namespace {

uint32_t hash3(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    // Negative coordinates convert to unsigned by wrapping, which is well defined, so the lattice
    // extends below zero.
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h = (h << 11) | (h >> 21);
    h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// The slope is zero at 0 and 1, so neighbouring cells meet without a crease.
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

}  // namespace

double hval(int x, int y, int z, uint32_t seed) { return hash3(x, y, z, seed) / 4294967296.0; }

int wrapi(int v, int period) {
    if (period <= 0) return v;
    // The remainder takes the sign of v: -1 with period 8 gives -1, which the next line lifts to
    // 7.
    int m = v % period;
    return m < 0 ? m + period : m;
}

// Value noise in 2D; with period > 0 the lattice wraps so the result tiles.
double vnoise2(double x, double y, uint32_t seed, int period) {
    // Floor, not truncation, keeps the fraction in [0, 1) below zero: -0.3 lies in cell -1 at 0.7.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = smooth(x - xi), fy = smooth(y - yi);
    int x0 = wrapi(xi, period), x1 = wrapi(xi + 1, period);
    int y0 = wrapi(yi, period), y1 = wrapi(yi + 1, period);
    double a = hval(x0, y0, 0, seed), b = hval(x1, y0, 0, seed);
    double c = hval(x0, y1, 0, seed), d = hval(x1, y1, 0, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double fbm2(double x, double y, uint32_t seed, int octaves, int period) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * vnoise2(x, y, seed + o * 101u, period);
        norm += amp;
        x *= 2;
        y *= 2;
        // Doubling the period along with the coordinates makes finer octaves repeat over the same
        // stretch of input.
        if (period > 0) period *= 2;
        amp *= 0.5;
    }
    // Brings the sum back to the range of one octave; three octaves have weights totalling 0.875.
    // At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

double vnoise3(double x, double y, double z, uint32_t seed) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y)),
        zi = static_cast<int>(std::floor(z));
    double fx = smooth(x - xi), fy = smooth(y - yi), fz = smooth(z - zi);
    double v[2];
    // Blends within the lattice planes at zi and zi + 1, leaving z for last.
    for (int k = 0; k < 2; ++k) {
        double a = hval(xi, yi, zi + k, seed), b = hval(xi + 1, yi, zi + k, seed);
        double c = hval(xi, yi + 1, zi + k, seed), d = hval(xi + 1, yi + 1, zi + k, seed);
        double ab = a + (b - a) * fx, cd = c + (d - c) * fx;
        v[k] = ab + (cd - ab) * fy;
    }
    return v[0] + (v[1] - v[0]) * fz;
}

double fbm3(double x, double y, double z, uint32_t seed, int octaves) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * vnoise3(x, y, z, seed + o * 131u);
        norm += amp;
        x *= 2;
        y *= 2;
        z *= 2;
        amp *= 0.5;
    }
    return sum / norm;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
