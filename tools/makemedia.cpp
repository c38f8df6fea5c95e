// makemedia: draws every picture and synthesises every sound of ZOZEROZ 1.
//
// Usage: makemedia OUTDIR [--contact-sheet FILE.png]
// Writes OUTDIR/images/*.png, OUTDIR/sounds/*.wav and the desktop icons
// OUTDIR/icons/zozeroz-SIZE.png; with --contact-sheet it also writes FILE.png,
// every region of the sprite sheet enlarged and labelled, for review.
//
// Everything is procedural and deterministic: the only randomness comes from
// fixed-seed xorshift generators and integer hashes, so the same binary always
// writes byte-identical files.
//
// The game's pictures are plain RGB (the desktop icons RGBA).  The game draws
// them with a colour key on pure cyan (0,255,255), so cyan means "transparent"
// and no visible pixel may be cyan or close to it (Image::put nudges any such
// colour away).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

const double PI = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Randomness
// ---------------------------------------------------------------------------

struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double uni() { return next() / 4294967296.0; }
    double range(double a, double b) { return a + (b - a) * uni(); }
};

uint32_t hash3(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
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

double hval(int x, int y, int z, uint32_t seed) { return hash3(x, y, z, seed) / 4294967296.0; }

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

int wrapi(int v, int period) {
    if (period <= 0) return v;
    int m = v % period;
    return m < 0 ? m + period : m;
}

// Value noise in 2D; with period > 0 the lattice wraps so the result tiles.
double vnoise2(double x, double y, uint32_t seed, int period = 0) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = smooth(x - xi), fy = smooth(y - yi);
    int x0 = wrapi(xi, period), x1 = wrapi(xi + 1, period);
    int y0 = wrapi(yi, period), y1 = wrapi(yi + 1, period);
    double a = hval(x0, y0, 0, seed), b = hval(x1, y0, 0, seed);
    double c = hval(x0, y1, 0, seed), d = hval(x1, y1, 0, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double fbm2(double x, double y, uint32_t seed, int octaves, int period = 0) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * vnoise2(x, y, seed + o * 101u, period);
        norm += amp;
        x *= 2;
        y *= 2;
        if (period > 0) period *= 2;
        amp *= 0.5;
    }
    return sum / norm;
}

double vnoise3(double x, double y, double z, uint32_t seed) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y)),
        zi = static_cast<int>(std::floor(z));
    double fx = smooth(x - xi), fy = smooth(y - yi), fz = smooth(z - zi);
    double v[2];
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

// ---------------------------------------------------------------------------
// Colours and images
// ---------------------------------------------------------------------------

struct Col {
    double r = 0, g = 0, b = 0;
    Col() = default;
    Col(double r_, double g_, double b_) : r(r_), g(g_), b(b_) {}
};
Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Col operator*(Col a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Col mix(Col a, Col b, double t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Piecewise-linear colour ramp over stops at evenly spaced positions.
Col ramp(const std::vector<Col>& stops, double t) {
    t = clamp01(t) * (stops.size() - 1);
    size_t i = static_cast<size_t>(t);
    if (i >= stops.size() - 1) return stops.back();
    return mix(stops[i], stops[i + 1], t - i);
}

uint8_t toByte(double v) {
    long q = std::lround(v);
    return static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
}

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 3) {
        for (size_t i = 0; i < px.size(); i += 3) {
            px[i] = 0;
            px[i + 1] = 255;
            px[i + 2] = 255;
        }
    }
    // Visible pixel: never the key colour or anything close to it.
    void put(int x, int y, Col c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t r = toByte(c.r), g = toByte(c.g), b = toByte(c.b);
        if (r + (255 - g) + (255 - b) < 40) r = static_cast<uint8_t>(40 - (255 - g) - (255 - b));
        if (r < 40 && g > 200 && b > 200) r = 40;
        size_t i = (static_cast<size_t>(y) * w + x) * 3;
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
    }
    Col get(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return {double(px[i]), double(px[i + 1]), double(px[i + 2])};
    }
    bool isKey(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return px[i] == 0 && px[i + 1] == 255 && px[i + 2] == 255;
    }
    bool save(const std::string& path) const {
        return stbi_write_png(path.c_str(), w, h, 3, px.data(), w * 3) != 0;
    }
};

// Renders a sprite into the rectangle (rx, ry, rw, rh) with supersampling.
// The shader gets local coordinates (pixel centres at i + 0.5) and returns
// true with a colour where the sprite is solid.  A pixel becomes opaque when
// at least `need` of its subsamples are solid; its colour is their average.
// Nothing is ever written outside the rectangle.
// With `crisp` set, the pixel takes the colour of the solid subsample nearest
// its centre instead of the average, so flat-shaded pixel art keeps its exact
// palette and hard edges between tones.
template <class F>
void shade(Image& im, int rx, int ry, int rw, int rh, F f, double need = 0.5, int ss = 4, bool crisp = false) {
    for (int j = 0; j < rh; ++j)
        for (int i = 0; i < rw; ++i) {
            int hits = 0;
            Col sum, nearest;
            double nearestD = 1e9;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    Col c;
                    const double ox = (sx + 0.5) / ss, oy = (sy + 0.5) / ss;
                    if (f(i + ox, j + oy, c)) {
                        ++hits;
                        sum = sum + c;
                        const double d = (ox - 0.5) * (ox - 0.5) + (oy - 0.5) * (oy - 0.5);
                        if (d < nearestD - 1e-9) {
                            nearestD = d;
                            nearest = c;
                        }
                    }
                }
            if (hits > 0 && hits >= need * ss * ss) im.put(rx + i, ry + j, crisp ? nearest : sum * (1.0 / hits));
        }
}

// ---------------------------------------------------------------------------
// Geometry helpers
// ---------------------------------------------------------------------------

struct P2 {
    double x, y;
};

bool inPoly(const std::vector<P2>& p, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if (((p[i].y > y) != (p[j].y > y)) &&
            (x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x))
            in = !in;
    }
    return in;
}

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

double segDist(double px, double py, double ax, double ay, double bx, double by) {
    double vx = bx - ax, vy = by - ay;
    double t = ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy);
    t = clamp01(t);
    double dx = px - (ax + t * vx), dy = py - (ay + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

// ---------------------------------------------------------------------------
// The player's ship (nose up in local coordinates, y grows downwards)
// ---------------------------------------------------------------------------

const std::vector<P2> kHull = {{0, -11.5}, {1.8, -7},  {3, -2},     {3.3, 4},   {2.6, 8.5},
                               {-2.6, 8.5}, {-3.3, 4}, {-3, -2},    {-1.8, -7}};
const std::vector<P2> kWingR = {{2.5, -1.5}, {9, 5}, {9, 8}, {2.5, 6.5}};
const std::vector<P2> kWingL = {{-2.5, -1.5}, {-9, 5}, {-9, 8}, {-2.5, 6.5}};

// The ship's palette: a few flat tones, so every heading reads the same.
const Col kHullHi(246, 247, 252), kHullMid(204, 209, 222), kHullLo(150, 157, 176);
const Col kTrim(218, 56, 50), kCanopy(62, 112, 226), kCanopyLo(38, 66, 168), kCanopyHi(206, 228, 255);
const Col kFlameHot(255, 244, 170), kFlame(255, 146, 40), kNozzle(92, 94, 110);

// Colour of the ship at local point (x, y); `lit` turns the engine flame on.
bool shipLocal(double x, double y, Col& c, bool lit = true) {
    if (inEllipse(x, y, 0, -3.6, 1.7, 3.0)) {  // cockpit canopy
        if (std::hypot(x + 0.5, y + 5.0) < 1.0) c = kCanopyHi;
        else c = y > -2.2 ? kCanopyLo : kCanopy;
        return true;
    }
    if (lit && inEllipse(x, y, 0, 9.7, 2.3, 1.7)) {  // engine flame
        c = std::hypot(x / 2.3, (y - 9.7) / 1.7) < 0.55 ? kFlameHot : kFlame;
        return true;
    }
    if (std::fabs(x) > 0.9 && std::fabs(x) < 2.7 && y > 6.6 && y < 8.9) {  // nozzles
        c = kNozzle;
        return true;
    }
    if (inPoly(kHull, x, y)) {
        const double ax = std::fabs(x);
        c = ax < 1.1 ? kHullHi : (ax < 2.3 ? kHullMid : kHullLo);
        if (y > 1.0 && y < 2.4) c = kTrim;  // red band
        return true;
    }
    if (inPoly(kWingR, x, y) || inPoly(kWingL, x, y)) {
        const double ax = std::fabs(x);
        c = ax < 5.2 ? kHullMid : kHullLo;
        if (ax > 7.6) c = kTrim;  // wing tips
        return true;
    }
    return false;
}

// Ship at heading n (0 = up, clockwise in eighth turns), centred at (cx, cy).
bool shipAt(double px, double py, double cx, double cy, int heading, double scale, Col& c,
            bool lit = true) {
    double th = heading * PI / 4.0;
    double cs = std::cos(th), sn = std::sin(th);
    auto local = [&](double sx, double sy, Col& out) {
        double dx = (sx - cx) / scale, dy = (sy - cy) / scale;
        double lx = dx * cs + dy * sn, ly = -dx * sn + dy * cs;
        return shipLocal(lx, ly, out, lit);
    };
    if (!local(px, py, c)) return false;
    // Darken the rim a little so the silhouette stays crisp.
    Col dummy;
    const double e = 0.9 * std::max(1.0, scale * 0.25);
    if (!local(px + e, py, dummy) || !local(px - e, py, dummy) || !local(px, py + e, dummy) ||
        !local(px, py - e, dummy))
        c = c * 0.68;
    return true;
}

// ---------------------------------------------------------------------------
// Fire and smoke, shared by both explosions
// ---------------------------------------------------------------------------

Col fireRamp(double h) {
    static const std::vector<Col> stops = {Col(70, 18, 12),   Col(170, 35, 15), Col(235, 80, 20),
                                           Col(255, 150, 30), Col(255, 220, 90), Col(255, 252, 225)};
    return ramp(stops, h);
}

struct Particle {
    double ang, speed, size, spin, phase, life;
    Col col;
};

// ---------------------------------------------------------------------------
// Sprite sheet
// ---------------------------------------------------------------------------

void drawShips(Image& im) {
    for (int n = 0; n < 8; ++n)
        shade(im, 26 * n, 0, 26, 26, [&](double x, double y, Col& c) { return shipAt(x, y, 13, 13, n, 1.0, c); },
              0.5, 4, true);
}

void drawShipExplosion(Image& im) {
    Rng rng(0xB00B1E5u);
    std::vector<Particle> debris(12), sparks(18), smoke(9);
    for (auto& p : debris) {
        p.ang = rng.range(0, 2 * PI);
        p.speed = rng.range(0.35, 0.85);
        p.size = rng.range(1.3, 2.6);
        p.spin = rng.range(-0.6, 0.6);
        p.phase = rng.range(0, 2 * PI);
        p.life = rng.range(9, 20);
        double k = rng.uni();
        p.col = k < 0.6 ? Col(190, 195, 208) : (k < 0.8 ? Col(200, 60, 50) : Col(70, 110, 220));
    }
    for (auto& p : sparks) {
        p.ang = rng.range(0, 2 * PI);
        p.speed = rng.range(0.9, 1.7);
        p.life = rng.range(5, 10);
        p.size = 0;
        p.spin = 0;
        p.phase = 0;
    }
    for (auto& p : smoke) {
        p.ang = rng.range(0, 2 * PI);
        p.speed = rng.range(0.12, 0.32);
        p.size = rng.range(2.5, 4.5);
        p.phase = rng.range(0, 1);
        p.spin = 0;
        p.life = 0;
    }
    for (int i = 0; i < 25; ++i) {
        const double cx = 13, cy = 13;
        const double fr = std::min(10.5, 5.0 + i * 1.4);                 // fireball radius
        const double hot = std::max(0.0, 1.25 - i * 0.085);               // temperature
        const double dens = i < 5 ? 1.0 : std::max(0.0, 1.0 - (i - 5) / 9.0);
        // The smoke thins steadily to the last cell, where only wisps are left.
        const double smokeDens = i < 3 ? 0.0 : (i < 10 ? 1.0 : std::max(0.0, 1.0 - (i - 10) / 21.5));
        auto f = [&](double x, double y, Col& c) {
            double dx = x - cx, dy = y - cy;
            double d = std::hypot(dx, dy);
            // Sparks: short bright streaks flying outwards.
            for (const auto& p : sparks) {
                if (i < 1 || i > p.life) continue;
                double r = p.speed * i * 1.6 + 2;
                double ex = cx + std::cos(p.ang) * r, ey = cy + std::sin(p.ang) * r;
                double bx = cx + std::cos(p.ang) * (r - 2.2), by = cy + std::sin(p.ang) * (r - 2.2);
                if (segDist(x, y, bx, by, ex, ey) < 0.6) {
                    c = i < 4 ? Col(255, 250, 200) : Col(255, 190, 70);
                    return true;
                }
            }
            // Hull fragments: small spinning triangles, glowing hot early on.
            for (const auto& p : debris) {
                if (i < 1 || i > p.life) continue;
                double r = 2.5 + p.speed * i * (1.0 - i / 50.0) * 1.3;
                double px = cx + std::cos(p.ang) * r, py = cy + std::sin(p.ang) * r;
                double a = p.phase + p.spin * i;
                double lx = (x - px) * std::cos(a) + (y - py) * std::sin(a);
                double ly = -(x - px) * std::sin(a) + (y - py) * std::cos(a);
                std::vector<P2> tri = {{0, -p.size}, {p.size * 0.9, p.size * 0.7}, {-p.size * 0.8, p.size * 0.5}};
                if (inPoly(tri, lx, ly)) {
                    double age = i / p.life;
                    c = mix(p.col, Col(70, 60, 60), age);
                    if (i < 6 && ly > p.size * 0.1) c = mix(c, Col(255, 140, 40), 0.6);
                    return true;
                }
            }
            // The wreck itself in the first cell, cracking open.
            if (i == 0) {
                Col sc;
                double cr = 3.0 + 2.0 * vnoise2(x * 0.9, y * 0.9, 77);
                if (d < cr) {
                    c = fireRamp(1.0 - d / cr * 0.45);
                    return true;
                }
                if (shipAt(x, y, cx, cy, 0, 1.0, sc)) {
                    double crack = vnoise2(x * 1.3, y * 1.3, 91);
                    c = crack > 0.72 ? Col(255, 150, 40) : sc * 0.9;
                    return true;
                }
            }
            // Fireball with a ragged edge, breaking into patches as it cools.
            double edge = fr * (0.8 + 0.35 * vnoise2(std::atan2(dy, dx) * 2.0 + 10, i * 0.7, 55));
            if (d < edge && hot > 0) {
                double patch = fbm2(x * 0.35 + i * 3.1, y * 0.35, 303, 3);
                if (patch < dens * 0.95 + 0.05 * (1 - d / edge) && dens > 0) {
                    double h = hot * (1.0 - 0.75 * d / edge) + 0.25 * (patch - 0.5);
                    c = fireRamp(h);
                    return true;
                }
            }
            // Smoke puffs drifting out and thinning away.
            for (const auto& p : smoke) {
                if (smokeDens <= 0) break;
                double r = 2 + p.speed * i * 1.8;
                double px = cx + std::cos(p.ang) * r, py = cy + std::sin(p.ang) * r;
                double rad = p.size + i * 0.22;
                double q = std::hypot(x - px, y - py) / rad;
                if (q < 1) {
                    double n = fbm2(x * 0.6 + p.phase * 50, y * 0.6 + i * 0.9, 404, 3);
                    if (n * 0.8 + q * 0.35 < smokeDens * 0.85) {
                        double g = 150 - i * 2.6 + 40 * (n - 0.5);
                        c = Col(g, g, g + 6);
                        return true;
                    }
                }
            }
            return false;
        };
        shade(im, 26 * (8 + i), 0, 26, 26, f, 0.45);
    }
}

// Two cells of a shimmering ring: bright arcs chase round it and swap places
// between the cells, while sparks glint just inside it around the ship.
void drawEnergyField(Image& im) {
    for (int k = 0; k < 2; ++k) {
        const double cx = 14.5, cy = 14.5;
        auto f = [&](double x, double y, Col& c) {
            double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
            double a = std::atan2(dy, dx);
            double wob = std::sin(6 * a + k * PI);
            double r0 = 11.0 + 0.3 * wob, r1 = 14.4 + 0.15 * wob;
            if (d >= r0 && d <= r1) {
                double prof = 1.0 - std::fabs((d - (r0 + r1) / 2) / ((r1 - r0) / 2));
                // Arcs of light: four of them, shifted by half a step in the second cell.
                double arc = 0.5 + 0.5 * std::cos(4 * a + k * PI * 0.5);
                double n = vnoise2(a * 5 + 20, k * 7.3, 500);
                if (n < 0.1 && arc < 0.5) return false;  // flickering gaps where the ring is dim
                double glow = clamp01(0.35 * prof + 0.65 * arc * (0.6 + 0.6 * n));
                c = ramp({Col(30, 90, 120), Col(70, 150, 235), Col(150, 120, 255), Col(235, 215, 255)}, glow);
                if (d > r1 - 0.8) c = mix(c, Col(245, 240, 255), 0.4 * arc);
                return true;
            }
            // Sparks just inside the ring.
            for (int s = 0; s < 6; ++s) {
                double sa = s * PI / 3 + k * PI / 6 + 0.4;
                double sx = cx + std::cos(sa) * 9.8, sy = cy + std::sin(sa) * 9.8;
                if (std::fabs(x - sx) + std::fabs(y - sy) < 1.1) {
                    c = Col(220, 205, 255);
                    return true;
                }
            }
            return false;
        };
        shade(im, 29 * k, 27, 29, 29, f, 0.5, 4, true);
    }
}

void drawGunship(Image& im) {
    const std::vector<P2> wing = {{1, 17}, {10, 9}, {40, 9}, {49, 17}, {46, 22}, {4, 22}};
    auto f = [&](double x, double y, Col& c) {
        // Cockpit dome
        if (inEllipse(x, y, 25, 11.5, 5, 3.6)) {
            double hl = clamp01(1.0 - std::hypot(x - 23.5, y - 10.3) / 4.0);
            c = mix(Col(190, 30, 60), Col(255, 170, 150), hl);
            return true;
        }
        // Running lights
        const double lights[][2] = {{6, 18}, {13, 14}, {37, 14}, {44, 18}};
        for (int k = 0; k < 4; ++k)
            if (std::hypot(x - lights[k][0], y - lights[k][1]) < 1.3) {
                c = (k % 2) ? Col(255, 220, 90) : Col(120, 255, 120);
                return true;
            }
        // Central body
        if (inEllipse(x, y, 25, 15, 12, 9.5)) {
            double lit = clamp01(1.0 - std::hypot(x - 21, y - 9) / 16.0);
            c = mix(Col(70, 20, 55), Col(160, 55, 120), lit);
            if (std::fabs(y - 18.5) < 0.6 || std::fabs(x - 25) < 0.5) c = c * 0.6;  // panel seams
            return true;
        }
        // Gun barrels
        if ((x > 6.5 && x < 9.5 && y > 21 && y < 29) || (x > 40.5 && x < 43.5 && y > 21 && y < 29)) {
            double t = std::fabs(std::fmod(x, 3.0) - 1.5) / 1.5;
            c = mix(Col(170, 165, 175), Col(80, 75, 90), t);
            if (y > 27.5) c = Col(255, 120, 60);  // muzzle glow
            return true;
        }
        // Engines at the back of the body
        if (y > 22 && y < 26 && std::fabs(x - 25) < 6) {
            c = std::fabs(x - 25) < 4 ? Col(255, 100, 140) : Col(90, 30, 70);
            return true;
        }
        // Wings
        if (inPoly(wing, x, y)) {
            double lit = clamp01((22 - y) / 13.0);
            c = mix(Col(80, 15, 25), Col(150, 35, 50), lit);
            if (std::fabs(std::fmod(x + 1.0, 6.0)) < 0.7 && y > 11) c = c * 0.7;
            return true;
        }
        return false;
    };
    shade(im, 59, 27, 50, 30, f);
}

// The gunship's homing missile: a lime plasma bolt, a four-pointed star round
// a white-hot core, so it never reads as fire or as a rock.
void drawMissile(Image& im) {
    auto f = [&](double x, double y, Col& c) {
        double dx = x - 7, dy = y - 7, d = std::hypot(dx, dy);
        double ax = std::fabs(dx), ay = std::fabs(dy);
        bool star = std::pow(ax, 0.6) + std::pow(ay, 0.6) < std::pow(6.8, 0.6);  // four-pointed star
        if (d > 4.2 && !star) return false;
        if (d < 1.6) c = Col(250, 255, 235);
        else if (d < 2.8) c = Col(205, 255, 90);
        else if (d < 4.2) c = Col(120, 215, 40);
        else c = Col(72, 160, 30);
        return true;
    };
    shade(im, 109, 27, 14, 14, f, 0.5, 4, true);
}

void drawChaser(Image& im) {
    auto f = [&](double x, double y, Col& c) {
        double dx = x - 14, dy = y - 14, d = std::hypot(dx, dy);
        double a = std::atan2(dy, dx);
        // Eye
        if (d < 3.2) {
            c = d < 1.2 ? Col(255, 210, 190) : mix(Col(255, 40, 30), Col(140, 0, 0), (d - 1.2) / 2.0);
            return true;
        }
        if (d < 4.0) {
            c = Col(25, 30, 25);
            return true;
        }
        // Armoured sphere
        if (d < 10) {
            double z = std::sqrt(std::max(0.0, 1 - (d / 10) * (d / 10)));
            double lit = clamp01((-dx * 0.55 - dy * 0.6) / 10 * 0.8 + z * 0.6);
            c = mix(Col(35, 50, 38), Col(135, 160, 130), lit);
            double plate = std::fmod(a / (2 * PI) * 8 + 8.5, 1.0);
            if (plate < 0.08 || std::fabs(d - 7) < 0.35) c = c * 0.55;  // plate seams
            return true;
        }
        // Spikes
        for (int k = 0; k < 8; ++k) {
            double sa = k * PI / 4 + PI / 8;
            double ax = 14 + std::cos(sa) * 9.0, ay = 14 + std::sin(sa) * 9.0;
            double bx = 14 + std::cos(sa) * 13.6, by = 14 + std::sin(sa) * 13.6;
            double t = clamp01(std::hypot(x - ax, y - ay) / 4.6);
            if (segDist(x, y, ax, ay, bx, by) < 1.6 * (1 - t) + 0.3) {
                c = mix(Col(110, 125, 110), Col(60, 70, 62), t);
                return true;
            }
        }
        return false;
    };
    shade(im, 123, 27, 28, 28, f);
}

void drawAlienExplosion(Image& im) {
    const double rads[6] = {3.2, 5.5, 7.3, 8.5, 9.2, 9.6};
    const double hots[6] = {1.2, 1.0, 0.8, 0.55, 0.32, 0.15};
    const double dens[6] = {1.0, 1.0, 0.92, 0.7, 0.45, 0.3};
    for (int n = 0; n < 6; ++n) {
        auto f = [&](double x, double y, Col& c) {
            double dx = x - 10, dy = y - 10, d = std::hypot(dx, dy);
            double a = std::atan2(dy, dx);
            if (n >= 1 && n <= 3) {  // sparks
                for (int k = 0; k < 10; ++k) {
                    double sa = k * 2 * PI / 10 + 0.3 * k;
                    double r = rads[n] + 0.8;
                    double ex = 10 + std::cos(sa) * r, ey = 10 + std::sin(sa) * r;
                    double bx = 10 + std::cos(sa) * (r - 1.8), by = 10 + std::sin(sa) * (r - 1.8);
                    if (segDist(x, y, bx, by, ex, ey) < 0.55) {
                        c = Col(255, 230, 140);
                        return true;
                    }
                }
            }
            double edge = rads[n] * (0.82 + 0.3 * vnoise2(a * 1.8 + 10, n * 0.9, 66));
            if (d > edge) return false;
            double patch = fbm2(x * 0.4 + n * 5.3, y * 0.4, 707, 3);
            if (patch > dens[n] + 0.08 * (1 - d / edge)) return false;
            double h = hots[n] * (1.0 - 0.7 * d / edge) + 0.2 * (patch - 0.5);
            if (n >= 4) {
                double g = 90 + 50 * patch;
                c = mix(Col(g, g * 0.95, g * 0.9), fireRamp(h), n == 4 ? 0.5 : 0.25);
            } else {
                c = fireRamp(h);
            }
            return true;
        };
        shade(im, 151 + 20 * n, 27, 20, 20, f, 0.45);
    }
}

void drawCarrier(Image& im) {
    const std::vector<P2> hull = {{8, 3},   {14, 1},  {26, 1},  {32, 3},  {38, 12}, {39, 28},
                                  {34, 38}, {24, 39}, {16, 39}, {6, 38},  {1, 28},  {2, 12}};
    auto f = [&](double x, double y, Col& c) {
        if (!inPoly(hull, x, y)) return false;
        // Hangar bay with rows of lights
        if (x > 12 && x < 28 && y > 13 && y < 31) {
            c = Col(22, 16, 32);
            for (int row = 0; row < 3; ++row) {
                double ly = 16 + row * 6;
                if (std::fabs(y - ly) < 0.9 && std::fmod(x - 12, 4.0) > 1.2 && std::fmod(x - 12, 4.0) < 3.2)
                    c = row == 1 ? Col(255, 150, 60) : Col(255, 225, 110);
            }
            if (x < 13 || x > 27 || y < 14 || y > 30) c = Col(60, 50, 75);
            return true;
        }
        // Bridge / reactor at the front
        if (inEllipse(x, y, 20, 7, 4, 3)) {
            double hl = clamp01(1.0 - std::hypot(x - 19, y - 6) / 3.5);
            c = mix(Col(120, 40, 180), Col(230, 180, 255), hl);
            return true;
        }
        // Engine glow at the back
        if (y > 35.5 && (std::fabs(x - 14) < 2.5 || std::fabs(x - 26) < 2.5)) {
            c = Col(255, 110, 200);
            return true;
        }
        double lit = clamp01(1.0 - ((x - 4) + (y - 2)) / 70.0);
        c = mix(Col(45, 40, 62), Col(130, 115, 155), lit);
        if (std::fmod(y, 6.0) < 0.6 || std::fmod(x + 3, 8.0) < 0.6) c = c * 0.72;  // plating
        // Side hangar lights
        if ((std::fabs(x - 6) < 1 || std::fabs(x - 34) < 1) && std::fmod(y, 5.0) < 1.6 && y > 12 && y < 31)
            c = Col(255, 200, 80);
        return true;
    };
    shade(im, 200, 51, 40, 40, f);
}

// Horizontal bar strip: every column is the same, so any cut width looks right.
void drawBar(Image& im, int x0, int y0, int w, const std::vector<Col>& rows, int tick) {
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            Col c = rows[y];
            if (tick > 0 && x % tick == tick - 1) c = c * 0.82;
            im.put(x0 + x, y0 + y, c);
        }
}

void drawBars(Image& im) {
    drawBar(im, 0, 57, 100,
            {Col(110, 20, 20), Col(255, 160, 150), Col(255, 90, 80), Col(235, 45, 38), Col(215, 32, 30),
             Col(185, 24, 24), Col(140, 16, 16), Col(90, 10, 10)},
            5);
    drawBar(im, 0, 65, 101,
            {Col(15, 35, 95), Col(175, 210, 255), Col(90, 170, 255), Col(40, 140, 255), Col(35, 120, 235),
             Col(28, 95, 200), Col(20, 70, 160), Col(12, 40, 100)},
            5);
    drawBar(im, 0, 91, 800,
            {Col(150, 120, 20), Col(255, 255, 238), Col(255, 250, 195), Col(255, 236, 125), Col(255, 220, 75),
             Col(240, 190, 40), Col(200, 150, 20), Col(130, 90, 10)},
            8);
}

// The small alien: an amber orb with a dark equator of blinking ports.
void drawBall(Image& im) {
    auto f = [&](double x, double y, Col& c) {
        double dx = x - 7, dy = y - 7, d = std::hypot(dx, dy);
        if (d > 6.4) return false;
        double hl = clamp01(1.0 - std::hypot(x - 5.0, y - 4.4) / 4.0);
        c = mix(mix(Col(255, 196, 40), Col(176, 84, 10), d / 6.4), Col(255, 250, 215), hl * hl);
        if (std::fabs(dy - 1.0 - 0.08 * dx * dx * 0.2) < 0.95) {  // equator band
            c = Col(70, 30, 20);
            if (std::fmod(x + 0.5, 3.0) < 1.2 && std::fabs(dx) < 5.5) c = Col(255, 80, 60);  // ports
        }
        return true;
    };
    shade(im, 0, 73, 14, 14, f, 0.5, 4, true);
}

void drawRocks(Image& im) {
    // Kinds 1..4: asteroids of different shapes and tones: grey, brown, dark
    // with ore, and icy.
    const Col tones[4][2] = {{Col(70, 68, 66), Col(175, 170, 162)},
                             {Col(70, 50, 35), Col(175, 135, 95)},
                             {Col(34, 32, 40), Col(108, 102, 112)},  // dark, flecked with ore
                             {Col(58, 70, 98), Col(205, 218, 240)}};  // an icy one
    for (int k = 0; k < 4; ++k) {
        Rng rng(1000u + 17u * k);
        double amp[4], ph[4];
        for (int h = 0; h < 4; ++h) {
            amp[h] = rng.range(0.03, 0.14) * (k == 2 ? 1.6 : 1.0);
            ph[h] = rng.range(0, 2 * PI);
        }
        double stretch = 1.0 + 0.12 * k;
        struct Crater {
            double x, y, r;
        } craters[3];
        for (auto& cr : craters) cr = {rng.range(5, 13), rng.range(5, 13), rng.range(1.2, 2.4)};
        auto f = [&](double x, double y, Col& c) {
            double dx = (x - 9) * (k % 2 ? 1.0 : 1.0 / stretch), dy = (y - 9) * (k % 2 ? 1.0 / stretch : 1.0);
            double a = std::atan2(dy, dx), d = std::hypot(dx, dy);
            double R = 7.2;
            for (int h = 0; h < 4; ++h) R *= 1.0 + amp[h] * std::sin((h + 2) * a + ph[h]);
            if (d > R) return false;
            double q = d / R;
            double z = std::sqrt(std::max(0.0, 1 - q * q));
            double nx = dx / R, ny = dy / R;
            double lit = clamp01(0.25 + 0.55 * (-nx * 0.6 - ny * 0.55) + 0.45 * z);
            double grain = fbm2(x * 0.7, y * 0.7, 2000u + k, 3);
            lit = clamp01(lit + 0.35 * (grain - 0.5));
            for (const auto& cr : craters) {
                double cd = std::hypot(x - cr.x, y - cr.y);
                if (cd < cr.r) lit *= 0.55 + 0.35 * ((x - cr.x) + (y - cr.y)) / cr.r * 0.5 + 0.2;
                else if (cd < cr.r + 0.7) lit = clamp01(lit + 0.15);
            }
            c = mix(tones[k][0], tones[k][1], lit);
            if (k == 2 && hval(static_cast<int>(x * 1.2), static_cast<int>(y * 1.2), 3, 4040u) < 0.07)
                c = mix(Col(170, 120, 30), Col(255, 215, 90), lit);  // glints of ore
            return true;
        };
        shade(im, 14 + 18 * k, 73, 18, 18, f);
    }
    // Kind 5: a bent steel girder with rivets.
    shade(im, 14 + 18 * 4, 73, 18, 18, [&](double x, double y, Col& c) {
        double d1 = segDist(x, y, 2.5, 12.5, 9, 7), d2 = segDist(x, y, 9, 7, 15.5, 9.5);
        double d = std::min(d1, d2);
        if (d > 2.6) return false;
        double t = d / 2.6;
        c = mix(Col(200, 205, 215), Col(95, 100, 115), t);
        const double rv[][2] = {{4.5, 11.3}, {7.2, 8.6}, {11, 7.8}, {13.6, 8.8}};
        for (auto& r : rv)
            if (std::hypot(x - r[0], y - r[1]) < 0.8) c = Col(60, 62, 70);
        if (std::fabs(d - 1.2) < 0.3) c = c * 0.75;
        return true;
    });
    // Kind 6: a torn triangular hull plate, painted purple, with a scorch.
    shade(im, 14 + 18 * 5, 73, 18, 18, [&](double x, double y, Col& c) {
        const std::vector<P2> plate = {{2, 4}, {8, 2}, {10, 5}, {15, 3}, {16, 9}, {12, 12}, {13, 16}, {6, 13}, {3, 15}, {4, 9}};
        if (!inPoly(plate, x, y)) return false;
        double lit = clamp01(1.0 - (x + y) / 34.0);
        c = mix(Col(70, 40, 90), Col(170, 120, 200), lit);
        if (std::fabs(x - y + 2) < 0.6) c = Col(210, 210, 220);  // bare metal seam
        if (std::hypot(x - 11, y - 10) < 2.6) c = mix(Col(40, 30, 30), c, std::hypot(x - 11, y - 10) / 2.6);
        return true;
    });
    // Kind 7: a broken copper pipe with a leaking green glow.
    shade(im, 14 + 18 * 6, 73, 18, 18, [&](double x, double y, Col& c) {
        double d = segDist(x, y, 3, 4, 14, 14);
        if (std::hypot(x - 14, y - 14) < 2.2) {
            c = Col(120, 255, 90);
            return true;
        }
        if (d < 3.0) {
            double t = d / 3.0;
            c = mix(Col(235, 170, 110), Col(120, 60, 30), t);
            double along = ((x - 3) * 11 + (y - 4) * 10) / (11 * 11 + 10 * 10) * 14.9;
            if (std::fmod(along, 4.0) < 0.7) c = c * 0.65;  // collars
            return true;
        }
        if (segDist(x, y, 5, 12, 9, 9) < 1.0) {  // a dangling cable
            c = Col(150, 150, 160);
            return true;
        }
        return false;
    });
}

// Lettering from stb_easy_font's quads, each font pixel drawn as a
// scale x scale block.
void drawText(Image& im, int x0, int y0, const std::string& s, int scale, Col c) {
    static char quads[64 * 1024];
    std::string text = s;
    const int n = stb_easy_font_print(0, 0, &text[0], nullptr, quads, sizeof quads);
    for (int q = 0; q < n; ++q) {
        const float* a = reinterpret_cast<const float*>(quads + q * 64);       // top-left corner
        const float* b = reinterpret_cast<const float*>(quads + q * 64 + 32);  // bottom-right corner
        for (int y = static_cast<int>(a[1] * scale); y < static_cast<int>(b[1] * scale); ++y)
            for (int x = static_cast<int>(a[0] * scale); x < static_cast<int>(b[0] * scale); ++x)
                im.put(x0 + x, y0 + y, c);
    }
}

int textWidth(const std::string& s, int scale) {
    std::string text = s;
    return stb_easy_font_width(&text[0]) * scale;
}

// The tow indicator sits over the collector at the bottom of the screen: a
// plate either side of it, with the middle left open so the collector's mouth
// (and any rock going in) stays in view.  Idle, everything is dim; towing, the
// lamp lights, the border turns green and the chevrons point the way in.
void drawTowIndicator(Image& im, int y0, bool on) {
    const int h = 20;
    const Col edge = on ? Col(90, 235, 110) : Col(78, 84, 98);
    auto plate = [&](int x0, int x1) {
        for (int y = 0; y < h; ++y)
            for (int x = x0; x <= x1; ++x) {
                bool border = x == x0 || y == 0 || x == x1 || y == h - 1;
                Col c = mix(Col(40, 44, 54), Col(22, 25, 31), y / 19.0);
                if (border) c = edge;
                im.put(x, y0 + y, c);
            }
    };
    plate(0, 37);
    plate(78, 118);
    // The collector's posts, continuing the HUD's bracket through the indicator.
    for (int y = 0; y < h; ++y)
        for (int x : {38, 39, 40, 41, 74, 75, 76, 77}) {
            Col c(82, 88, 104);
            if (x == 38 || x == 74) c = Col(170, 185, 210);
            if (x == 41 || x == 77) c = Col(30, 33, 42);
            if ((x == 39 || x == 40 || x == 75 || x == 76) && ((y0 + y) % 6 == 2 || (y0 + y) % 6 == 3))
                c = on ? Col(120, 255, 130) : Col(255, 170, 50);
            im.put(x, y0 + y, c);
        }
    // Lamp.
    shade(im, 2, y0 + 2, 16, 16, [&](double x, double y, Col& c) {
        double d = std::hypot(x - 7, y - 8);
        if (d > 6.5) return false;
        if (d > 5.3) c = Col(105, 110, 122);
        else if (on) c = d < 2.2 ? Col(235, 255, 225) : (d < 4 ? Col(120, 245, 120) : Col(50, 190, 60));
        else c = d < 2.2 ? Col(70, 84, 72) : Col(38, 46, 40);
        return true;
    }, 0.5, 4, true);
    // Chevrons pointing into the collector from both sides.
    auto chevrons = [&](int x0, bool right) {
        shade(im, x0, y0 + 3, 18, 14, [&](double x, double y, Col& c) {
            for (int k = 0; k < 2; ++k) {
                double tipX = right ? 6.5 + 8 * k : 11.5 - 8 * k;
                double dx = right ? tipX - x : x - tipX;
                if (dx < 0 || dx > 4.5) continue;
                if (std::fabs(std::fabs(y - 7) - dx) < 1.3) {
                    c = on ? (k == 1 ? Col(190, 255, 190) : Col(90, 225, 100)) : Col(58, 66, 62);
                    return true;
                }
            }
            return false;
        }, 0.5, 4, true);
    };
    chevrons(17, true);
    chevrons(80, false);
    // Hook icon.
    shade(im, 98, y0 + 1, 18, 18, [&](double x, double y, Col& c) {
        bool in = std::fabs(std::hypot(x - 9, y - 3.5) - 1.9) < 0.75;  // eye
        if (segDist(x, y, 9, 5.5, 9, 11) < 1.1) in = true;             // shank
        double d = std::hypot(x - 6, y - 11);
        if (y > 11 && std::fabs(d - 3) < 1.1) in = true;               // bend
        if (segDist(x, y, 3, 11, 3, 9) < 1.1) in = true;               // point
        if (!in) return false;
        c = on ? Col(160, 255, 160) : Col(74, 84, 78);
        return true;
    }, 0.5, 4, true);
}

void drawLaser(Image& im) {
    const int w = 828, h = 46;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = std::fabs(y + 0.5 - 23.0);
            double ripple = std::sin(2 * PI * x / 46.0) + 0.5 * std::sin(2 * PI * x / 23.0 + 1.0);
            double body = 18.5 + 1.6 * ripple;
            if (d > body) continue;
            double t = d / body;
            Col c = ramp({Col(255, 255, 255), Col(255, 225, 240), Col(255, 120, 190), Col(225, 40, 120),
                          Col(170, 20, 60), Col(95, 8, 25)},
                         t);
            double streak = 0.06 * std::sin(2 * PI * x / 11.5 + d * 0.7);
            im.put(x, 140 + y, c * (1.0 + streak));
        }
}

void makeSpriteSheet(Image& im) {
    drawShips(im);
    drawShipExplosion(im);
    drawEnergyField(im);
    drawGunship(im);
    drawMissile(im);
    drawChaser(im);
    drawAlienExplosion(im);
    drawCarrier(im);
    drawBars(im);
    drawBall(im);
    drawRocks(im);
    drawTowIndicator(im, 99, false);
    drawTowIndicator(im, 119, true);
    drawLaser(im);
}

// ---------------------------------------------------------------------------
// Space backdrops
// ---------------------------------------------------------------------------

// Adds a star with a soft halo (and spikes for the brightest) onto an opaque
// image, wrapping around the edges when `wrap` is set.
void addStar(std::vector<double>& acc, int w, int h, double sx, double sy, double bright, double halo, Col tint,
             bool spikes, bool wrap) {
    int rad = static_cast<int>(std::ceil(halo * 3 + (spikes ? 8 : 1)));
    for (int dy = -rad; dy <= rad; ++dy)
        for (int dx = -rad; dx <= rad; ++dx) {
            int px = static_cast<int>(std::floor(sx)) + dx, py = static_cast<int>(std::floor(sy)) + dy;
            double ex = px + 0.5 - sx, ey = py + 0.5 - sy;
            double d2 = ex * ex + ey * ey;
            double v = bright * std::exp(-d2 / (2 * halo * halo));
            if (spikes) {
                double sp = bright * 0.5 * (std::exp(-ey * ey * 4) * std::exp(-std::fabs(ex) / 2.5) +
                                            std::exp(-ex * ex * 4) * std::exp(-std::fabs(ey) / 2.5));
                v += sp;
            }
            if (v < 0.5) continue;
            if (wrap) {
                px = wrapi(px, w);
                py = wrapi(py, h);
            } else if (px < 0 || py < 0 || px >= w || py >= h) {
                continue;
            }
            size_t i = (static_cast<size_t>(py) * w + px) * 3;
            acc[i] += v * tint.r;
            acc[i + 1] += v * tint.g;
            acc[i + 2] += v * tint.b;
        }
}

Col starTint(Rng& rng) {
    double k = rng.uni();
    if (k < 0.55) return Col(0.92, 0.95, 1.0);
    if (k < 0.75) return Col(0.75, 0.85, 1.0);
    if (k < 0.92) return Col(1.0, 0.92, 0.75);
    return Col(1.0, 0.72, 0.6);
}

void scatterStars(std::vector<double>& acc, int w, int h, uint32_t seed, double density, double dim, bool wrap) {
    Rng rng(seed);
    int area = w * h;
    int nSmall = static_cast<int>(area / 260.0 * density);
    int nMid = static_cast<int>(area / 4000.0 * density);
    int nBig = static_cast<int>(area / 45000.0 * density);
    for (int k = 0; k < nSmall; ++k) {
        double x = rng.range(0, w), y = rng.range(0, h);
        double b = 25 + 110 * std::pow(rng.uni(), 2.2);
        Col t = starTint(rng);
        addStar(acc, w, h, x, y, b * dim, 0.45, t, false, wrap);
    }
    for (int k = 0; k < nMid; ++k) {
        double x = rng.range(0, w), y = rng.range(0, h);
        double b = 120 + 110 * rng.uni();
        Col t = starTint(rng);
        addStar(acc, w, h, x, y, b * dim, 0.75, t, false, wrap);
    }
    for (int k = 0; k < nBig; ++k) {
        double x = rng.range(0, w), y = rng.range(0, h);
        double b = 200 + 55 * rng.uni();
        Col t = starTint(rng);
        addStar(acc, w, h, x, y, b * dim, 1.0, t, true, wrap);
    }
}

void makeBackground(Image& im) {
    const int w = im.w, h = im.h;
    std::vector<double> acc(static_cast<size_t>(w) * h * 3, 0.0);
    // Nebula: two tileable noise layers, faint violet and faint blue.
    const int P = 7;  // lattice cells across the picture at the base octave
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double u = x * P / double(w), v = y * P / double(h);
            double n1 = fbm2(u, v, 11, 6, P);
            double n2 = fbm2(u * 2 + 3.7, v * 2 + 1.3, 12, 5, P * 2);
            double n3 = fbm2(u * 8, v * 8, 13, 3, P * 8);
            double a = std::pow(clamp01((n1 - 0.42) * 2.6), 2.0);
            double b = std::pow(clamp01((n2 - 0.45) * 2.4), 2.0);
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            double grain = 0.75 + 0.5 * n3;
            acc[i] = 4 + (42 * a + 8 * b) * grain;
            acc[i + 1] = 6 + (12 * a + 22 * b) * grain;
            acc[i + 2] = 16 + 5 * n3 + (55 * a + 48 * b) * grain;
        }
    scatterStars(acc, w, h, 4242u, 1.0, 1.0, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            im.put(x, y, Col(acc[i], acc[i + 1], acc[i + 2]));
        }
}

// Shaded globe with land, ice and clouds; (nx, ny) in the unit disc.
Col globeColour(double nx, double ny, double nz, double spin) {
    // Rotate the view about the vertical axis, then tilt a little.
    double ca = std::cos(spin), sa = std::sin(spin);
    double px = nx * ca + nz * sa, pz = -nx * sa + nz * ca, py = ny;
    double ct = std::cos(0.35), st = std::sin(0.35);
    double qy = py * ct - pz * st, qz = py * st + pz * ct;
    py = qy;
    pz = qz;
    double land = fbm3(px * 1.8 + 5, py * 1.8 + 5, pz * 1.8 + 5, 808, 5);
    double cloud = fbm3(px * 3.2 + 9, py * 5.0 + 9, pz * 3.2 + 9, 909, 5);
    Col c;
    if (land > 0.53) {
        double hgt = clamp01((land - 0.53) * 6);
        c = ramp({Col(60, 120, 50), Col(95, 125, 55), Col(150, 125, 80), Col(130, 105, 80)}, hgt);
    } else {
        c = mix(Col(10, 35, 110), Col(25, 75, 160), clamp01((land - 0.3) * 4));
    }
    if (std::fabs(py) > 0.84 + 0.1 * (fbm3(px * 4, py * 4, pz * 4, 606, 3) - 0.5)) c = Col(235, 240, 245);  // polar ice
    double cl = clamp01((cloud - 0.52) * 4.0);
    c = mix(c, Col(245, 248, 252), cl * 0.85);
    return c;
}

void makeEarth(Image& im) {
    const double R = 47.0, RA = 49.6;
    const double lx = -0.6, ly = -0.45, lz = 0.66;
    const double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
    shade(im, 0, 0, 100, 100, [&](double x, double y, Col& c) {
        double dx = x - 50, dy = y - 50, d = std::hypot(dx, dy);
        if (d > RA) return false;
        double sunSide = clamp01(0.5 - (dx * lx + dy * ly) / (RA * ln) * 0.8);
        if (d > R) {  // thin atmosphere rim
            double t = (d - R) / (RA - R);
            c = mix(mix(Col(40, 70, 140), Col(150, 190, 255), 1 - sunSide), Col(20, 30, 80), t);
            return true;
        }
        double nx = dx / R, ny = dy / R, nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        Col s = globeColour(nx, ny, nz, 0.9);
        double diff = std::max(0.0, (nx * lx + ny * ly + nz * lz) / ln);
        c = s * (0.1 + 0.95 * diff);
        double rim = std::pow(1 - nz, 2.5);
        c = mix(c, Col(110, 160, 255) * (0.35 + 0.65 * diff), rim * 0.8);
        return true;
    });
}

// Draws a big ship silhouette for the title picture.
void makeTitle(Image& im) {
    const int w = im.w, h = im.h;
    std::vector<double> acc(static_cast<size_t>(w) * h * 3, 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double u = x / 140.0, v = y / 140.0;
            double n1 = fbm2(u, v, 21, 5);
            double a = std::pow(clamp01((n1 - 0.45) * 2.4), 2.0);
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            acc[i] = 3 + 22 * a;
            acc[i + 1] = 4 + 6 * a;
            acc[i + 2] = 12 + 30 * a;
        }
    scatterStars(acc, w, h, 777u, 0.8, 0.75, false);
    // Dim everything behind the text lines so the lettering stays readable.
    // The lines sit at y = 5..435 and 600..640; fade smoothly in and out of them.
    auto dimAt = [](int y) {
        double a = clamp01((y - 445) / 25.0);                         // leaving the upper block
        double b = clamp01((y - 570) / 25.0) * clamp01((670 - y) / 25.0);  // the lower line
        double open = a * (1 - b);
        return 0.45 + 0.55 * open;
    };
    for (int y = 0; y < h; ++y) {
        double k = dimAt(y);
        for (int x = 0; x < w; ++x) {
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            acc[i] *= k;
            acc[i + 1] *= k;
            acc[i + 2] *= k;
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            im.put(x, y, Col(acc[i], acc[i + 1], acc[i + 2]));
        }
    // The limb of the home planet along the bottom, lit from above.
    const double pcx = 420, pcy = 1830, PR = 1100;
    for (int y = 650; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x + 0.5 - pcx, y + 0.5 - pcy);
            Col base = im.get(x, y);
            if (d > PR) {
                double g = std::exp(-(d - PR) / 9.0);
                if (g < 0.01) continue;
                im.put(x, y, base + Col(30, 70, 160) * g);
            } else {
                double depth = (PR - d);
                double nx = (x + 0.5 - pcx) / PR, ny = (y + 0.5 - pcy) / PR;
                double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
                Col s = globeColour(nx * 4.0, ny * 4.0 + 3.2, nz, 0.3);
                double light = 0.55 * std::exp(-depth / 70.0) + 0.12;
                Col c = s * light;
                double rim = std::exp(-depth / 6.0);
                c = mix(c, Col(90, 150, 255), rim * 0.8);
                im.put(x, y, c);
            }
        }
    // The ship heading out, with a faint exhaust trail.
    const double scx = 420, scy = 520, sc = 4.0;
    for (int y = 560; y < 592; ++y)
        for (int x = 405; x < 436; ++x) {
            double t = (y - 560) / 32.0;
            double wdt = 7 * (1 - t);
            double dx = std::fabs(x + 0.5 - scx);
            if (dx > wdt) continue;
            Col base = im.get(x, y);
            Col flame = mix(Col(255, 170, 70), Col(120, 30, 10), t) * (1 - dx / (wdt + 0.01)) * (1 - t);
            im.put(x, y, base + flame);
        }
    shade(im, 360, 460, 120, 110, [&](double x, double y, Col& c) {
        if (!shipAt(x + 360, y + 460, scx, scy, 0, sc, c)) return false;
        // Keep the silhouette moody: dark hull with a cool rim of light.
        double lum = (c.r + c.g + c.b) / 3;
        bool flame = c.r > 250 && c.b < 160;
        if (!flame) c = mix(Col(25, 28, 40), c, 0.35 + 0.25 * (lum > 200 ? 1 : 0));
        return true;
    });
}

// ---------------------------------------------------------------------------
// HUD frame
// ---------------------------------------------------------------------------

void makeGui(Image& im) {
    const int w = im.w, h = im.h;
    auto metal = [&](int x, int y) {
        double n = vnoise2(x * 0.9, y * 0.08, 31) * 0.5 + vnoise2(x * 0.05, y * 0.3, 32) * 0.5;
        return Col(48, 52, 62) * (0.85 + 0.3 * n);
    };
    // Thin frame around the screen edge.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int e = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            if (e < 2) im.put(x, y, e == 0 ? Col(30, 33, 40) : Col(85, 92, 108));
        }
    // Bottom panel.
    for (int y = 796; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Col c = metal(x, y);
            if (y == 796) c = Col(170, 185, 210);
            else if (y == 797) c = Col(95, 102, 120);
            else if (y == h - 1) c = Col(20, 22, 28);
            im.put(x, y, c);
        }
    // Recessed slots for the three bars.
    auto slot = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0 - 1; y <= y1 + 1; ++y)
            for (int x = x0 - 1; x <= x1 + 1; ++x) {
                Col c(10, 11, 15);
                if (y == y0 - 1 || x == x0 - 1) c = Col(22, 24, 30);           // shadowed lip
                if (y == y1 + 1 || x == x1 + 1) c = Col(110, 118, 135);        // lit lip
                im.put(x, y, c);
            }
    };
    slot(318, 798, 521, 807);  // health 320..519 x 799..806
    slot(317, 810, 522, 817);  // energy 319..520 x 810..817 (slot 809..818)
    slot(19, 821, 822, 830);   // charge 21..820 x 822..829
    // Labels beside the hull and field bars, stamped into the panel.
    const Col ink(150, 162, 186), inkShadow(18, 20, 26);
    for (const auto& label : {std::make_pair(std::string("HULL"), 799), std::make_pair(std::string("FIELD"), 810)}) {
        const int x = 312 - textWidth(label.first, 1);
        drawText(im, x + 1, label.second + 1, label.first, 1, inkShadow);
        drawText(im, x, label.second, label.first, 1, ink);
        drawText(im, 529 + 1, label.second + 1, label.first, 1, inkShadow);
        drawText(im, 529, label.second, label.first, 1, ink);
    }
    // Collector: a bracket around (403..434, 765..796), open inside.
    for (int y = 760; y < 796; ++y)
        for (int x = 398; x <= 439; ++x) {
            bool side = (x >= 399 && x <= 402) || (x >= 435 && x <= 438);
            bool top = y >= 761 && y <= 764 && ((x <= 410) || (x >= 427));
            if (y < 761) continue;
            if (!side && !top) continue;
            Col c = metal(x, y) * 1.25;
            if (x == 399 || x == 435 || y == 761) c = Col(170, 185, 210);
            if (x == 402 || x == 438) c = Col(30, 33, 42);
            // Amber guide lights down the bracket posts.
            if ((x == 400 || x == 401 || x == 436 || x == 437) && (y % 6 == 2 || y % 6 == 3)) c = Col(255, 170, 50);
            im.put(x, y, c);
        }
    // Shoulders joining the bracket to the panel.
    for (int y = 786; y < 796; ++y)
        for (int x = 388; x <= 449; ++x) {
            int k = 796 - y;
            if ((x < 399 && 399 - x <= 10 - k) || (x > 438 && x - 438 <= 10 - k)) {
                Col c = metal(x, y) * 1.1;
                if ((x < 399 && 399 - x == 10 - k) || (x > 438 && x - 438 == 10 - k)) c = Col(150, 162, 185);
                im.put(x, y, c);
            }
        }
}

// ---------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------

const int SR = 22050;

struct Sound {
    std::vector<double> L, R;
    explicit Sound(double secs) : L(static_cast<size_t>(secs * SR), 0.0), R(L.size(), 0.0) {}
    size_t size() const { return L.size(); }
};

struct LowPass {
    double y = 0, a = 0;
    void set(double fc) { a = 1.0 - std::exp(-2 * PI * fc / SR); }
    double operator()(double x) { return y += a * (x - y); }
};

double noise(Rng& r) { return r.uni() * 2 - 1; }

double attackDecay(double t, double attack, double tau) {
    double a = t < attack ? t / attack : 1.0;
    return a * std::exp(-std::max(0.0, t - attack) / tau);
}

// Normalises to a comfortable peak, well short of full scale, and eases the
// ends so nothing clicks: a few milliseconds of silence either side, a short
// raised-cosine attack and a longer release.
void finish(Sound& s, double peak = 0.6) {
    double m = 1e-9;
    for (size_t i = 0; i < s.size(); ++i) m = std::max(m, std::max(std::fabs(s.L[i]), std::fabs(s.R[i])));
    const double g = peak / m;
    const size_t quiet = SR * 6 / 1000, attack = SR * 3 / 1000, release = SR * 25 / 1000;
    const size_t n = s.size();
    std::vector<double> L(n + 2 * quiet, 0.0), R(L.size(), 0.0);
    for (size_t i = 0; i < n; ++i) {
        double e = 1.0;
        if (i < attack) e = 0.5 - 0.5 * std::cos(PI * i / attack);
        const size_t left = n - 1 - i;
        if (left < release) e *= 0.5 - 0.5 * std::cos(PI * left / release);
        L[quiet + i] = s.L[i] * g * e;
        R[quiet + i] = s.R[i] * g * e;
    }
    s.L.swap(L);
    s.R.swap(R);
}

bool writeWav(const std::string& path, const Sound& s) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    uint32_t dataBytes = static_cast<uint32_t>(s.size() * 4);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(2);  // stereo
    u32(SR);
    u32(SR * 4);
    u16(4);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (size_t i = 0; i < s.size(); ++i) {
        for (double v : {s.L[i], s.R[i]}) {
            long q = std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0);
            u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

double tone(double ph) { return std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph); }

Sound sndCollect() {
    Sound s(0.25);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR, v = 0;
        v += tone(2 * PI * 1046.5 * t) * attackDecay(t, 0.004, 0.06);
        if (t > 0.08) v += tone(2 * PI * 1568.0 * (t - 0.08)) * attackDecay(t - 0.08, 0.004, 0.07);
        s.L[i] = v;
        s.R[i] = v;
    }
    finish(s, 0.55);
    return s;
}

Sound sndPowerup() {
    Sound s(0.8);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5, 1318.5, 1568.0, 2093.0};
    double sweepPh = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR, l = 0, r = 0;
        for (int k = 0; k < 7; ++k) {
            double t0 = k * 0.085;
            if (t < t0) continue;
            double ph = 2 * PI * notes[k] * (t - t0);
            double v = (std::sin(ph) + std::sin(3 * ph) / 3 + std::sin(5 * ph) / 5) *
                       attackDecay(t - t0, 0.005, 0.12);
            double pan = (k % 2) ? 0.3 : -0.3;
            l += v * (1 - pan);
            r += v * (1 + pan);
        }
        double f = 300 * std::pow(4.0, t / 0.8);
        sweepPh += 2 * PI * f / SR;
        double sw = 0.25 * std::sin(sweepPh) * std::min(1.0, t / 0.05) * (1 - t / 0.8);
        s.L[i] = l + sw;
        s.R[i] = r + sw;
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
        double f = 140 * std::exp(-t * 14) + 48;
        ph += 2 * PI * f / SR;
        double v = std::sin(ph) * attackDecay(t, 0.002, 0.045) + 0.6 * lp(noise(rng)) * attackDecay(t, 0.001, 0.02);
        s.L[i] = v;
        s.R[i] = v;
    }
    finish(s, 0.6);
    return s;
}

Sound sndExplosion(double secs, uint32_t seed, double cutoff, double decay, double rumbleHz, double rumbleTau,
                   double peak) {
    Sound s(secs);
    Rng rng(seed);
    LowPass l1, l2, r1, r2;
    double ph = 0, ph2 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / SR;
        double fc = cutoff * std::exp(-t * 2.5) + 120;
        l1.set(fc);
        l2.set(fc);
        r1.set(fc);
        r2.set(fc);
        double env = attackDecay(t, 0.004, decay);
        double nl = l2(l1(noise(rng))), nr = r2(r1(noise(rng)));
        double crackle = 0;
        if (t < secs * 0.4 && rng.uni() < 0.004) crackle = noise(rng) * 0.6 * (1 - t / (secs * 0.4));
        double f = rumbleHz * std::exp(-t * 0.6);
        ph += 2 * PI * f / SR;
        ph2 += 2 * PI * f * 1.37 / SR;
        double rumble = (std::sin(ph) + 0.6 * std::sin(ph2)) * attackDecay(t, 0.01, rumbleTau);
        double tail = std::min(1.0, (secs - t) / (secs * 0.25));
        s.L[i] = (nl * 3.0 * env + crackle * env + 0.45 * rumble) * tail;
        s.R[i] = (nr * 3.0 * env + crackle * env + 0.45 * rumble) * tail;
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
        v = std::round(v * 6) / 6;  // crunchy quantisation
        s.L[i] = v;
        s.R[i] = v;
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
        double beamEnv = clamp01((t - 0.15) / 0.08) * clamp01((2.1 - t) / 0.15);
        double trem = 1 + 0.15 * std::sin(2 * PI * 12 * t);
        double beam = (0.45 * body(saw) + 0.25 * std::sin(phw) + 0.3 * hiss(noise(rng))) * trem * beamEnv;
        double v = 0.7 * charge + beam;
        s.L[i] = v;
        s.R[i] = v * 0.96 + 0.04 * std::sin(phw * 1.003);
    }
    finish(s, 0.5);
    return s;
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Contact sheet: every region of the sprite map, enlarged and labelled
// ---------------------------------------------------------------------------

struct Region {
    std::string name;
    int x, y, w, h;
};

// The sprite map exactly as the game cuts it.
std::vector<Region> spriteRegions() {
    std::vector<Region> r;
    for (int n = 0; n < 8; ++n) r.push_back({"ship heading " + std::to_string(n), 26 * n, 0, 26, 26});
    for (int n = 8; n <= 32; ++n) r.push_back({"ship blast " + std::to_string(n), 26 * n, 0, 26, 26});
    r.push_back({"field a", 0, 27, 29, 29});
    r.push_back({"field b", 29, 27, 29, 29});
    r.push_back({"gunship", 59, 27, 50, 30});
    r.push_back({"missile", 109, 27, 14, 14});
    r.push_back({"chaser", 123, 27, 28, 28});
    for (int n = 0; n < 6; ++n) r.push_back({"explosion " + std::to_string(n), 151 + 20 * n, 27, 20, 20});
    r.push_back({"carrier", 200, 51, 40, 40});
    r.push_back({"health bar", 0, 57, 100, 8});
    r.push_back({"energy bar", 0, 65, 101, 8});
    r.push_back({"ball", 0, 73, 14, 14});
    for (int k = 1; k <= 7; ++k)
        r.push_back({(k <= 4 ? "rock " : "debris ") + std::to_string(k), 14 + 18 * (k - 1), 73, 18, 18});
    r.push_back({"charge bar", 0, 91, 800, 8});
    r.push_back({"tow idle", 0, 99, 119, 20});
    r.push_back({"tow towing", 0, 119, 119, 20});
    r.push_back({"laser beam", 0, 140, 828, 46});
    return r;
}

std::string label(const Region& r) {
    return r.name + " (" + std::to_string(r.x) + "," + std::to_string(r.y) + ")";
}

// Lays the regions out in rows, each enlarged (4x where it fits) over a
// dark checkerboard that stands in for space, framed and named above.
Image makeContactSheet(const Image& sheet) {
    const int width = 1680, pad = 12, labelH = 20, maxTile = width - 2 * pad;
    struct Tile {
        Region r;
        int scale, x, y;
    };
    std::vector<Tile> tiles;
    int x = pad, y = pad + 40, rowH = 0;
    for (const Region& r : spriteRegions()) {
        const int scale = std::max(1, std::min(4, (maxTile - 2) / r.w));
        const int tw = std::max(r.w * scale + 2, textWidth(label(r), 2) + 2);
        const int th = r.h * scale + 2 + labelH;
        if (x + tw > width - pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        tiles.push_back({r, scale, x, y});
        x += tw + pad;
        rowH = std::max(rowH, th);
    }
    Image out(width, y + rowH + pad);
    for (int j = 0; j < out.h; ++j)
        for (int i = 0; i < out.w; ++i) out.put(i, j, Col(58, 60, 66));
    drawText(out, pad, pad, "ZOZEROZ 1 sprite sheet, 858 x 186: every region the game draws", 3, Col(235, 235, 240));
    for (const Tile& t : tiles) {
        drawText(out, t.x, t.y, label(t.r), 2, Col(250, 215, 120));
        const int ox = t.x, oy = t.y + labelH;
        for (int j = -1; j <= t.r.h * t.scale; ++j)
            for (int i = -1; i <= t.r.w * t.scale; ++i) {
                const bool frame = i < 0 || j < 0 || i == t.r.w * t.scale || j == t.r.h * t.scale;
                Col c;
                if (frame) {
                    c = Col(150, 150, 160);
                } else {
                    const int sx = t.r.x + i / t.scale, sy = t.r.y + j / t.scale;
                    if (sheet.isKey(sx, sy)) c = ((i / 8 + j / 8) % 2) ? Col(16, 18, 28) : Col(26, 28, 40);
                    else c = sheet.get(sx, sy);
                }
                out.put(ox + 1 + i, oy + 1 + j, c);
            }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Desktop icons: the ship climbing away from the earth, drawn for each size
// ---------------------------------------------------------------------------

struct Rgba {
    int size;
    std::vector<uint8_t> px;
    explicit Rgba(int s) : size(s), px(static_cast<size_t>(s) * s * 4, 0) {}
};

// Small icons keep only what survives at that size: the ship on a dark tile;
// from 32 some stars, from 48 the earth in the corner, from 128 the field's glow.
Rgba makeIcon(int size) {
    Rgba icon(size);
    const int ss = 6;
    const double S = size, radius = S * 0.2;
    const double scale = S / (size <= 16 ? 22.0 : (size < 48 ? 26.0 : 31.0));
    const double cx = S * (size >= 48 ? 0.54 : 0.5), cy = S * (size >= 48 ? 0.46 : 0.5);
    Rng rng(0x1C0Du + size);
    std::vector<P2> stars;
    if (size >= 32)
        for (int k = 0; k < size / 6; ++k) stars.push_back({rng.range(0, S), rng.range(0, S)});
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            double cover = 0;
            Col sum;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const double x = i + (sx + 0.5) / ss, y = j + (sy + 0.5) / ss;
                    // Rounded tile.
                    const double qx = std::max(0.0, std::max(radius - x, x - (S - radius)));
                    const double qy = std::max(0.0, std::max(radius - y, y - (S - radius)));
                    if (std::hypot(qx, qy) > radius) continue;
                    Col c = mix(Col(14, 16, 40), Col(4, 5, 14), y / S);
                    for (const P2& st : stars)
                        if (std::hypot(x - st.x, y - st.y) < std::max(0.5, S / 140)) c = Col(210, 220, 255);
                    if (size >= 48) {  // the earth rising in the lower-left corner
                        const double ex = S * 0.05, ey = S * 1.05, er = S * 0.55;
                        const double d = std::hypot(x - ex, y - ey);
                        if (d < er) {
                            const double nx = (x - ex) / er, ny = (y - ey) / er;
                            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
                            const double lit = clamp01(0.25 + 0.9 * (nx * 0.5 - ny * 0.75 + nz * 0.4));
                            c = globeColour(nx, ny, nz, 0.9) * lit;
                            c = mix(c, Col(110, 160, 255), std::pow(1 - nz, 3.0) * 0.8);
                        } else if (d < er + S * 0.03) {
                            c = mix(c, Col(90, 150, 255), 0.7 * (1 - (d - er) / (S * 0.03)));
                        }
                    }
                    if (size >= 128) {  // the energy field's glow around the ship
                        const double d = std::hypot(x - cx, y - cy) / (12.5 * scale);
                        if (d > 0.85 && d < 1.0) c = mix(c, Col(150, 130, 255), 0.55 * std::sin((d - 0.85) / 0.15 * PI));
                    }
                    Col sc;
                    if (shipAt(x, y, cx, cy, 1, scale, sc)) c = sc;
                    cover += 1;
                    sum = sum + c;
                }
            if (cover == 0) continue;
            const Col c = sum * (1.0 / cover);
            uint8_t* p = &icon.px[(static_cast<size_t>(j) * size + i) * 4];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = toByte(255.0 * cover / (ss * ss));
        }
    return icon;
}

bool saveImage(const Image& im, const std::string& path) {
    if (!im.save(path)) {
        std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool saveSound(const Sound& s, const std::string& path) {
    if (!writeWav(path, s)) {
        std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool saveIcon(const Rgba& icon, const std::string& path) {
    if (!stbi_write_png(path.c_str(), icon.size, icon.size, 4, icon.px.data(), icon.size * 4)) {
        std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, contactSheet;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--contact-sheet" && i + 1 < argc) contactSheet = argv[++i];
        else if (arg.rfind("--", 0) != 0 && out.empty()) out = arg;
        else usage = true;
    }
    if (usage || out.empty()) {
        std::fprintf(stderr, "usage: makemedia OUTDIR [--contact-sheet FILE.png]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out + "/images", ec);
    if (!ec) std::filesystem::create_directories(out + "/sounds", ec);
    if (!ec) std::filesystem::create_directories(out + "/icons", ec);
    if (ec) {
        std::fprintf(stderr, "makemedia: cannot create folders in %s\n", out.c_str());
        return 1;
    }
    stbi_write_png_compression_level = 9;
    stbi_write_force_png_filter = -1;

    bool ok = true;
    {
        Image sheet(858, 186);
        makeSpriteSheet(sheet);
        ok &= saveImage(sheet, out + "/images/sprtsheet.png");
        if (!contactSheet.empty()) ok &= saveImage(makeContactSheet(sheet), contactSheet);
    }
    {
        Image bg(1680, 1680);
        makeBackground(bg);
        ok &= saveImage(bg, out + "/images/background.png");
    }
    {
        Image gui(840, 840);
        makeGui(gui);
        ok &= saveImage(gui, out + "/images/gui.png");
    }
    {
        Image title(840, 840);
        makeTitle(title);
        ok &= saveImage(title, out + "/images/titlescreen.png");
    }
    {
        Image earth(100, 100);
        makeEarth(earth);
        ok &= saveImage(earth, out + "/images/earth.png");
    }
    for (int size : {16, 32, 48, 64, 128, 256})
        ok &= saveIcon(makeIcon(size), out + "/icons/zozeroz-" + std::to_string(size) + ".png");
    ok &= saveSound(sndCollect(), out + "/sounds/collect.wav");
    ok &= saveSound(sndPowerup(), out + "/sounds/powerup.wav");
    ok &= saveSound(sndBump(), out + "/sounds/bump.wav");
    ok &= saveSound(sndExplosion(1.0, 9001u, 2600, 0.28, 55, 0.4, 0.6), out + "/sounds/explosion.wav");
    ok &= saveSound(sndHit(), out + "/sounds/hit.wav");
    ok &= saveSound(sndLaser(), out + "/sounds/laser.wav");
    ok &= saveSound(sndExplosion(2.2, 777u, 1500, 0.7, 36, 1.1, 0.65), out + "/sounds/earthexploding.wav");
    return ok ? 0 : 1;
}
