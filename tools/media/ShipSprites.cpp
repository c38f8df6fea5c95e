#include "tools/media/ShipSprites.h"

#include "window/SpriteMap.h"
#include "tools/media/Noise.h"
#include "tools/media/Ship.h"

#include <cmath>

void drawShips(Image& im) {
    for (int n = 0; n < shipHeadings; ++n) {
        const SDL_Rect r = spriteShip(n);
        shade(im, r.x, r.y, r.w, r.h, [&](double x, double y, Col& c) { return shipAt(x, y, 13, 13, n, 1.0, c); },
              0.5, 4, true);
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
        const SDL_Rect r = spriteField(k);
        shade(im, r.x, r.y, r.w, r.h, f, 0.5, 4, true);
    }
}
