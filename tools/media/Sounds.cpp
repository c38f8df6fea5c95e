/*
 * Builds each sound sample by sample from oscillators, noise and envelopes, then passes it to
 * finish, which sets the level and eases the ends. Levels inside a sound are therefore only
 * relative to one another. Where a pitch glides, the phase is summed step by step instead of being
 * worked out from the time. Noise comes from generators with given seeds, so the number and order
 * of draws are part of the sound.
 */
#include "tools/media/Sounds.h"

#include "tools/media/Noise.h"

#include <algorithm>
#include <cmath>

namespace {

// A one-pole low-pass filter that moves a fraction a of the way to its input at each sample; at
// 400 Hz that is about 0.108. Until set is called a is 0 and the output stays 0. Calling set again
// keeps y, so the cutoff can move without a jump.
struct LowPass {
    double y = 0, a = 0;
    void set(double fc) { a = 1.0 - std::exp(-2 * PI * fc / SR); }
    double operator()(double x) { return y += a * (x - y); }
};

double noise(Rng& r) { return r.uni() * 2 - 1; }

// Climbs in a straight line to 1 at the end of the attack, then falls to about 0.37 after each
// further tau. Expects t from 0 up, so callers skip a note until it starts.
double attackDecay(double t, double attack, double tau) {
    double a = t < attack ? t / attack : 1.0;
    return a * std::exp(-std::max(0.0, t - attack) / tau);
}

// Normalises to a comfortable peak, well short of full scale, and eases the
// ends so nothing clicks: a few milliseconds of silence either side, a short
// raised-cosine attack and a longer release.
void finish(Sound& s, double peak = 0.6) {
    // The tiny starting value keeps a silent sound from dividing by zero.
    double m = 1e-9;
    for (double v : s.samples) m = std::max(m, std::fabs(v));
    const double g = peak / m;
    // In whole samples: 132, 66 and 551, so the sound ends up 264 samples longer than it was asked
    // to be.
    const size_t quiet = SR * 6 / 1000, attack = SR * 3 / 1000, release = SR * 25 / 1000;
    const size_t n = s.size();
    std::vector<double> eased(n + 2 * quiet, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double e = 1.0;
        if (i < attack) e = 0.5 - 0.5 * std::cos(PI * i / attack);
        const size_t left = n - 1 - i;
        // Multiplied in, so that a sound short enough for both ends to overlap gets both; the last
        // sample comes out as 0.
        if (left < release) e *= 0.5 - 0.5 * std::cos(PI * left / release);
        eased[quiet + i] = s.samples[i] * g * e;
    }
    s.samples.swap(eased);
}

double tone(double ph) { return std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph); }

}  // namespace

Sound sndCollect() {
    Sound s(0.25);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR, v = 0;
        v += tone(2 * PI * 1046.5 * t) * attackDecay(t, 0.004, 0.06);
        // The second chime, a fifth higher, counts its phase from its own start, so it enters at
        // zero while the first still rings.
        if (t > 0.08) v += tone(2 * PI * 1568.0 * (t - 0.08)) * attackDecay(t - 0.08, 0.004, 0.07);
        s.samples[i] = v;
    }
    finish(s, 0.55);
    return s;
}

Sound sndPowerup() {
    Sound s(0.8);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5, 1318.5, 1568.0, 2093.0};
    double sweepPh = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR, v = 0;
        for (int k = 0; k < 7; ++k) {
            double t0 = k * 0.085;
            if (t < t0) continue;
            double ph = 2 * PI * notes[k] * (t - t0);
            // The first three odd harmonics of a square wave, for a hollow, reedy note.
            v += (std::sin(ph) + std::sin(3 * ph) / 3 + std::sin(5 * ph) / 5) * attackDecay(t - t0, 0.005, 0.12);
        }
        // Rises from 300 Hz to 1200 Hz over the 0.8 seconds.
        double f = 300 * std::pow(4.0, t / 0.8);
        sweepPh += 2 * PI * f / SR;
        double sw = 0.25 * std::sin(sweepPh) * std::min(1.0, t / 0.05) * (1 - t / 0.8);
        s.samples[i] = v + sw;
    }
    finish(s, 0.55);
    return s;
}

Sound sndBump() {
    Sound s(0.15);
    Rng rng(31337);
    LowPass lp;
    lp.set(400);
    double ph = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR;
        // The thud's pitch drops from 188 Hz towards 48.
        double f = 140 * std::exp(-t * 14) + 48;
        ph += 2 * PI * f / SR;
        double v = std::sin(ph) * attackDecay(t, 0.002, 0.045) + 0.6 * lp(noise(rng)) * attackDecay(t, 0.001, 0.02);
        s.samples[i] = v;
    }
    finish(s, 0.6);
    return s;
}

// Three layers: noise through two filters whose cutoff sinks towards 120 Hz, sparse crackles, and
// a rumble of two sines.
Sound sndExplosion(double secs, uint32_t seed, double cutoff, double decay, double rumbleHz, double rumbleTau,
                   double peak) {
    Sound s(secs);
    Rng rng(seed);
    LowPass l1, l2;
    double ph = 0, ph2 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR;
        double fc = cutoff * std::exp(-t * 2.5) + 120;
        l1.set(fc);
        l2.set(fc);
        double env = attackDecay(t, 0.004, decay);
        double rush = l2(l1(noise(rng)));
        noise(rng);  // drawn and dropped, so that the crackles keep the places the sound was made with
        double crackle = 0;
        // The chance is drawn only in the first 40 percent, and the crackle's level only when one
        // strikes, so changing secs also shifts the later noise.
        if (t < secs * 0.4 && rng.uni() < 0.004) crackle = noise(rng) * 0.6 * (1 - t / (secs * 0.4));
        double f = rumbleHz * std::exp(-t * 0.6);
        ph += 2 * PI * f / SR;
        // The ratio 1.37 is no simple interval, so the two sines make a rough rumble instead of a
        // chord.
        ph2 += 2 * PI * f * 1.37 / SR;
        double rumble = (std::sin(ph) + 0.6 * std::sin(ph2)) * attackDecay(t, 0.01, rumbleTau);
        // Stays at 1 until the last quarter, then runs down to 0: for 2 seconds, from 1.5 on.
        double tail = std::min(1.0, (secs - t) / (secs * 0.25));
        s.samples[i] = (rush * 3.0 * env + crackle * env + 0.45 * rumble) * tail;
    }
    finish(s, peak);
    return s;
}

Sound sndHit() {
    Sound s(0.2);
    Rng rng(4711);
    double ph = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR;
        double f = 1100 * std::exp(-t * 12) + 140;
        ph += 2 * PI * f / SR;
        double sq = std::sin(ph) > 0 ? 1.0 : -1.0;
        double ring = std::sin(2 * PI * 73 * t);
        double v = (0.6 * sq * ring + 0.5 * noise(rng)) * attackDecay(t, 0.001, 0.06);
        // Rounds to sixths, so 0.4 becomes 0.333 and anything under a twelfth becomes silence.
        v = std::round(v * 6) / 6;  // crunchy quantisation
        s.samples[i] = v;
    }
    finish(s, 0.5);
    return s;
}

Sound sndLaser() {
    Sound s(2.1);
    Rng rng(2024);
    LowPass body, hiss;
    body.set(1800);
    hiss.set(3000);
    double ph1 = 0, ph2 = 0, phc = 0, phw = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR;
        // Charging sweep, overlapping the start of the beam.
        double fc = 200 + 900 * std::min(1.0, t / 0.25);
        phc += 2 * PI * fc / SR;
        double charge = std::sin(phc) * (t < 0.3 ? std::min(1.0, t / 0.02) * (1 - t / 0.3) : 0.0);
        // Beam: buzzing saws a fifth apart, a vibrato whine, hiss and tremolo.
        ph1 += 2 * PI * 110 / SR;
        ph2 += 2 * PI * 165 / SR;
        double saw = std::fmod(ph1 / (2 * PI), 1.0) * 2 - 1 + 0.7 * (std::fmod(ph2 / (2 * PI), 1.0) * 2 - 1);
        phw += 2 * PI * (880 + 25 * std::sin(2 * PI * 7 * t)) / SR;
        // The beam fades in from 0.15 to 0.23 seconds, under the charge that ends at 0.3, and
        // fades out from 1.95.
        double beamEnv = clamp01((t - 0.15) / 0.08) * clamp01((2.1 - t) / 0.15);
        double trem = 1 + 0.15 * std::sin(2 * PI * 12 * t);
        // Both filters run even while the envelope is 0, so they have settled by the time the beam
        // is heard.
        double beam = (0.45 * body(saw) + 0.25 * std::sin(phw) + 0.3 * hiss(noise(rng))) * trem * beamEnv;
        double v = 0.7 * charge + beam;
        s.samples[i] = v;
    }
    finish(s, 0.5);
    return s;
}
