#include "tools/media/Ship.h"

#include "tools/media/Geometry.h"
#include "tools/media/Noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The player's ship, nose up in local coordinates, y growing downwards.

namespace {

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

}  // namespace

// Ship at heading n (0 = up, clockwise in eighth turns), centred at (cx, cy).
bool shipAt(double px, double py, double cx, double cy, int heading, double scale, Col& c,
            bool lit) {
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
