/*
 * Paints two explosion animations, working out each cell from its number alone. The ship's
 * explosion first rolls its debris, sparks and smoke from a fixed seed; every cell then places
 * those same particles by its own number, so the pieces travel on from cell to cell. The alien's
 * explosion rolls nothing and reads radius, heat and density from tables. In both, a shader tests
 * the layers from front to back and the first hit gives the colour. Noise roughens the edges and
 * tears holes, and fireRamp turns heat into colour.
 */
#include "tools/media/Explosions.h"

#include "window/SpriteMap.h"
#include "tools/media/Geometry.h"
#include "tools/media/Noise.h"
#include "tools/media/Ship.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Fire and smoke, shared by both explosions.

namespace {

// Heat 0 is dark red and 1 nearly white, with the six stops 0.2 apart. The fireballs can pass
// values above 1 at their centres.
Col fireRamp(double h) {
    static const std::vector<Col> stops = {Col(70, 18, 12),   Col(170, 35, 15), Col(235, 80, 20),
                                           Col(255, 150, 30), Col(255, 220, 90), Col(255, 252, 225)};
    return ramp(stops, h);
}

// One record serves three uses. For debris, phase is the starting angle and spin the turn per
// cell; for smoke, phase only shifts the noise. life is the last cell number in which a spark or
// fragment shows, and smoke ignores it. col is set and read for debris alone.
struct Particle {
    double ang, speed, size, spin, phase, life;
    Col col;
};

}  // namespace

void drawShipExplosion(Image& im) {
    // All particles draw from this one sequence, so adding, removing or reordering a draw changes
    // every particle rolled after it.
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
    for (int i = 0; i < shipCells - shipHeadings; ++i) {
        const double cx = 13, cy = 13;
        // The radius reaches its cap at cell 4, where 5.0 + 5.6 passes 10.5.
        const double fr = std::min(10.5, 5.0 + i * 1.4);                 // fireball radius
        const double hot = std::max(0.0, 1.25 - i * 0.085);               // temperature
        // Density falls to 0 at cell 14, before the heat does, so cell 13 is the last that can
        // show fire.
        const double dens = i < 5 ? 1.0 : std::max(0.0, 1.0 - (i - 5) / 9.0);
        // The smoke thins steadily to the last cell, where only wisps are left.
        const double smokeDens = i < 3 ? 0.0 : (i < 10 ? 1.0 : std::max(0.0, 1.0 - (i - 10) / 21.5));
        auto f = [&](double x, double y, Col& c) {
            double dx = x - cx, dy = y - cy;
            double d = std::hypot(dx, dy);
            // Sparks: short bright streaks flying outwards.
            for (const auto& p : sparks) {
                if (i < 1 || i > p.life) continue;
                // A spark of speed 1 has its tip at radius 6.8 in cell 3 and its tail 2.2 behind,
                // at 4.6.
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
                // The i / 50 term slows the fragment: at speed 0.5 it is at radius 7.7 in cell 10,
                // not 9. The radius would shrink again after cell 25, but life ends by 20.
                double r = 2.5 + p.speed * i * (1.0 - i / 50.0) * 1.3;
                double px = cx + std::cos(p.ang) * r, py = cy + std::sin(p.ang) * r;
                double a = p.phase + p.spin * i;
                // Turns the sample point into the fragment's own frame, so the triangle can be
                // tested unrotated.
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
                // The ragged hot core is tested before the ship and so covers its middle. Points
                // outside both go on to the fireball below.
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
                // Fire shows where the noise is under a limit that falls with density and is
                // slightly higher at the centre. In cell 9 density is about 0.56, so the limit
                // runs from about 0.53 at the edge to 0.58 in the middle.
                if (patch < dens * 0.95 + 0.05 * (1 - d / edge) && dens > 0) {
                    double h = hot * (1.0 - 0.75 * d / edge) + 0.25 * (patch - 0.5);
                    c = fireRamp(h);
                    return true;
                }
            }
            // Smoke puffs drifting out and thinning away.
            for (const auto& p : smoke) {
                // Density is the same for all puffs in a cell, so the first check settles it for
                // the rest.
                if (smokeDens <= 0) break;
                double r = 2 + p.speed * i * 1.8;
                double px = cx + std::cos(p.ang) * r, py = cy + std::sin(p.ang) * r;
                double rad = p.size + i * 0.22;
                double q = std::hypot(x - px, y - py) / rad;
                if (q < 1) {
                    double n = fbm2(x * 0.6 + p.phase * 50, y * 0.6 + i * 0.9, 404, 3);
                    // Thins a puff from its rim inwards, as q adds up to 0.35 there. A point that
                    // fails goes on to the next puff, which may still cover it.
                    if (n * 0.8 + q * 0.35 < smokeDens * 0.85) {
                        double g = 150 - i * 2.6 + 40 * (n - 0.5);
                        c = Col(g, g, g + 6);
                        return true;
                    }
                }
            }
            return false;
        };
        const SDL_Rect r = spriteShip(shipHeadings + i);
        // Of 16 subsamples, 0.45 asks for 7.2, so a pixel needs at least 8 solid ones.
        shade(im, r.x, r.y, r.w, r.h, f, 0.45);
    }
}

void drawAlienExplosion(Image& im) {
    // The tables hold one value per cell. If explosionCells grew without new values, the extra
    // radii would be 0 and those cells would stay empty.
    const double rads[explosionCells] = {3.2, 5.5, 7.3, 8.5, 9.2, 9.6};
    const double hots[explosionCells] = {1.2, 1.0, 0.8, 0.55, 0.32, 0.15};
    const double dens[explosionCells] = {1.0, 1.0, 0.92, 0.7, 0.45, 0.3};
    for (int n = 0; n < explosionCells; ++n) {
        auto f = [&](double x, double y, Col& c) {
            double dx = x - 10, dy = y - 10, d = std::hypot(dx, dy);
            double a = std::atan2(dy, dx);
            if (n >= 1 && n <= 3) {  // sparks
                for (int k = 0; k < 10; ++k) {
                    // Each spark is about 53 degrees on from the last, so ten of them pass a full
                    // turn and the gaps come out uneven.
                    double sa = k * 2 * PI / 10 + 0.3 * k;
                    // The tips end 0.8 beyond the nominal radius. In cell 3 that is 9.3, which
                    // with the 0.55 half width stays within 10 of the centre.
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
            // Points with noise above the density are left transparent, so the fire breaks up as
            // the table falls from 1.0 to 0.3.
            if (patch > dens[n] + 0.08 * (1 - d / edge)) return false;
            double h = hots[n] * (1.0 - 0.7 * d / edge) + 0.2 * (patch - 0.5);
            // The last two cells turn to warm grey smoke, with half the fire colour left in cell 4
            // and a quarter in cell 5.
            if (n >= 4) {
                double g = 90 + 50 * patch;
                c = mix(Col(g, g * 0.95, g * 0.9), fireRamp(h), n == 4 ? 0.5 : 0.25);
            } else {
                c = fireRamp(h);
            }
            return true;
        };
        const SDL_Rect r = spriteExplosion(n);
        shade(im, r.x, r.y, r.w, r.h, f, 0.45);
    }
}
