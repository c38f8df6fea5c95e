/*
 * Does the colour arithmetic for the painters: sums and scaling leave channels unlimited, and
 * toByte clamps them at the end.
 */
#include "tools/media/Canvas.h"

#include "tools/media/Noise.h"

#include <cmath>

Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Col operator*(Col a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Col mix(Col a, Col b, double t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Col ramp(const std::vector<Col>& stops, double t) {
    t = clamp01(t) * (stops.size() - 1);
    size_t i = static_cast<size_t>(t);
    // At t = 1 there is no next stop to blend with. With three stops, t = 0.75 gives 1.5, halfway
    // from the second to the third.
    if (i >= stops.size() - 1) return stops.back();
    return mix(stops[i], stops[i + 1], t - i);
}

uint8_t toByte(double v) {
    long q = std::lround(v);
    return static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
}
