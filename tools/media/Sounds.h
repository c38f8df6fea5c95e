#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The game's sounds, synthesised as stereo at the game's sample rate.

const int SR = 22050;

// A stereo sound, one sample a channel per 1/SR of a second, full scale at ±1.
struct Sound {
    std::vector<double> L, R;
    explicit Sound(double secs) : L(static_cast<size_t>(secs * SR), 0.0), R(L.size(), 0.0) {}
    // Samples in each channel.
    size_t size() const { return L.size(); }
};

// Two rising chimes: a rock delivered to the collector.
Sound sndCollect();

// A rising arpeggio over a sweep: the bonus that every few deliveries earn.
Sound sndPowerup();

// A dull thud: the ship knocking against a wall or an alien.
Sound sndBump();

// A burst of noise over a falling rumble, `secs` long; the seed, the noise's
// cutoff and decay, the rumble's pitch and decay, and the peak tell the
// explosion of a craft from the earth's.
Sound sndExplosion(double secs, uint32_t seed, double cutoff, double decay, double rumbleHz, double rumbleTau,
                   double peak);

// A crunchy falling zap: the ship taking a hit.
Sound sndHit();

// The laser charging, then its beam buzzing: the ending.
Sound sndLaser();
