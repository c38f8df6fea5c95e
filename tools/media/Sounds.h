#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The game's sounds, synthesised at the game's sample rate in one channel,
// which the mixer plays alike in both ears: a second channel would double
// each file for no more than the breadth of the explosions' noise, the
// powerup's notes leaning a little to either side and a faint shimmer in the
// laser's beam.

const int SR = 22050;

// A sound, one sample per 1/SR of a second, full scale at ±1.
struct Sound {
    std::vector<double> samples;
    explicit Sound(double secs) : samples(static_cast<size_t>(secs * SR), 0.0) {}
    // How many samples it lasts.
    size_t size() const { return samples.size(); }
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
