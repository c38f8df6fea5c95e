/*
 * Paints seven kinds of debris into their sprite cells. For each kind a function tells whether a
 * point of the cell is covered and in what colour, and shade applies it to the rectangle that
 * spriteRock gives. The four asteroids share one recipe, varied by the loop index and a seeded
 * random stream, while the three wrecks are fixed geometry. Inside these functions the order of
 * the tests decides what lies on top.
 */
#include "tools/media/Rubble.h"

#include "window/SpriteMap.h"
#include "tools/media/Geometry.h"
#include "tools/media/Noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
            // The factor is applied after the draw, so kind 3 gets a more ragged outline without
            // shifting the numbers drawn later.
            amp[h] = rng.range(0.03, 0.14) * (k == 2 ? 1.6 : 1.0);
            ph[h] = rng.range(0, 2 * PI);
        }
        double stretch = 1.0 + 0.12 * k;
        struct Crater {
            double x, y, r;
        } craters[3];
        // Craters come last from the stream; a draw added before this line would move them all.
        for (auto& cr : craters) cr = {rng.range(5, 13), rng.range(5, 13), rng.range(1.2, 2.4)};
        auto f = [&](double x, double y, Col& c) {
            // Dividing an offset by stretch lengthens the rock along that axis: even k grows
            // wider, odd k taller, so k = 3 stands 1.36 times as tall.
            double dx = (x - 9) * (k % 2 ? 1.0 : 1.0 / stretch), dy = (y - 9) * (k % 2 ? 1.0 / stretch : 1.0);
            double a = std::atan2(dy, dx), d = std::hypot(dx, dy);
            double R = 7.2;
            // Whole-number waves, 2 to 5 per turn, make the outline meet itself where atan2 jumps
            // from PI to -PI.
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
                // A hollow lit from the upper left: the factor is 0.75 at its centre, about 0.50
                // at the upper left edge and about 1.0 at the lower right.
                if (cd < cr.r) lit *= 0.55 + 0.35 * ((x - cr.x) + (y - cr.y)) / cr.r * 0.5 + 0.2;
                else if (cd < cr.r + 0.7) lit = clamp01(lit + 0.15);
            }
            c = mix(tones[k][0], tones[k][1], lit);
            if (k == 2 && hval(static_cast<int>(x * 1.2), static_cast<int>(y * 1.2), 3, 4040u) < 0.07)
                c = mix(Col(170, 120, 30), Col(255, 215, 90), lit);  // glints of ore
            return true;
        };
        const SDL_Rect r = spriteRock(1 + k);
        shade(im, r.x, r.y, r.w, r.h, f);
    }
    // Kind 5: a bent steel girder with rivets.
    const SDL_Rect girderCell = spriteRock(5);
    shade(im, girderCell.x, girderCell.y, girderCell.w, girderCell.h, [&](double x, double y, Col& c) {
        // The nearer of two segments sharing the point (9, 7) gives the bend a rounded joint
        // without a gap.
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
    const SDL_Rect plateCell = spriteRock(6);
    shade(im, plateCell.x, plateCell.y, plateCell.w, plateCell.h, [&](double x, double y, Col& c) {
        const std::vector<P2> plate = {{2, 4}, {8, 2}, {10, 5}, {15, 3}, {16, 9}, {12, 12}, {13, 16}, {6, 13}, {3, 15}, {4, 9}};
        if (!inPoly(plate, x, y)) return false;
        double lit = clamp01(1.0 - (x + y) / 34.0);
        c = mix(Col(70, 40, 90), Col(170, 120, 200), lit);
        if (std::fabs(x - y + 2) < 0.6) c = Col(210, 210, 220);  // bare metal seam
        // Blends from soot at the centre to the colour already there at radius 2.6, so it must
        // follow the seam, which it partly darkens.
        if (std::hypot(x - 11, y - 10) < 2.6) c = mix(Col(40, 30, 30), c, std::hypot(x - 11, y - 10) / 2.6);
        return true;
    });
    // Kind 7: a broken copper pipe with a leaking green glow.
    const SDL_Rect pipeCell = spriteRock(7);
    shade(im, pipeCell.x, pipeCell.y, pipeCell.w, pipeCell.h, [&](double x, double y, Col& c) {
        double d = segDist(x, y, 3, 4, 14, 14);
        // Tested before the pipe, which would otherwise cover the glow at its lower end.
        if (std::hypot(x - 14, y - 14) < 2.2) {
            c = Col(120, 255, 90);
            return true;
        }
        if (d < 3.0) {
            double t = d / 3.0;
            c = mix(Col(235, 170, 110), Col(120, 60, 30), t);
            // Distance along the pipe from its upper end: the projection as a fraction, times the
            // length, sqrt(221) or about 14.9. Collars therefore start at 0, 4, 8 and 12.
            double along = ((x - 3) * 11 + (y - 4) * 10) / (11 * 11 + 10 * 10) * 14.9;
            if (std::fmod(along, 4.0) < 0.7) c = c * 0.65;  // collars
            return true;
        }
        // Reached only where the pipe is not, so the cable seems to come out from behind it.
        if (segDist(x, y, 5, 12, 9, 9) < 1.0) {  // a dangling cable
            c = Col(150, 150, 160);
            return true;
        }
        return false;
    });
}
