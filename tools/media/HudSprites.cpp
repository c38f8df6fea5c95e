#include "tools/media/HudSprites.h"

#include "window/SpriteMap.h"
#include "tools/media/Geometry.h"
#include "tools/media/Noise.h"

#include <cmath>
#include <vector>

namespace {

// Horizontal bar strip: every column is the same, so any cut width looks right.
void drawBar(Image& im, const SDL_Rect& strip, const std::vector<Col>& rows, int tick) {
    for (int x = 0; x < strip.w; ++x)
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            Col c = rows[y];
            if (tick > 0 && x % tick == tick - 1) c = c * 0.82;
            im.put(strip.x + x, strip.y + y, c);
        }
}

}  // namespace

void drawBars(Image& im) {
    drawBar(im, spriteHealthBar,
            {Col(110, 20, 20), Col(255, 160, 150), Col(255, 90, 80), Col(235, 45, 38), Col(215, 32, 30),
             Col(185, 24, 24), Col(140, 16, 16), Col(90, 10, 10)},
            5);
    drawBar(im, spriteEnergyBar,
            {Col(15, 35, 95), Col(175, 210, 255), Col(90, 170, 255), Col(40, 140, 255), Col(35, 120, 235),
             Col(28, 95, 200), Col(20, 70, 160), Col(12, 40, 100)},
            5);
    drawBar(im, spriteChargeBar,
            {Col(150, 120, 20), Col(255, 255, 238), Col(255, 250, 195), Col(255, 236, 125), Col(255, 220, 75),
             Col(240, 190, 40), Col(200, 150, 20), Col(130, 90, 10)},
            8);
}

// The tow indicator sits over the collector at the bottom of the screen: a
// plate either side of it, with the middle left open so the collector's mouth
// (and any rock going in) stays in view.  Idle, everything is dim; towing, the
// lamp lights, the border turns green and the chevrons point the way in.
void drawTowIndicator(Image& im, bool on) {
    const SDL_Rect r = spriteTowIndicator(on);
    const int h = r.h;
    const Col edge = on ? Col(90, 235, 110) : Col(78, 84, 98);
    auto plate = [&](int x0, int x1) {
        for (int y = 0; y < h; ++y)
            for (int x = x0; x <= x1; ++x) {
                bool border = x == x0 || y == 0 || x == x1 || y == h - 1;
                Col c = mix(Col(40, 44, 54), Col(22, 25, 31), y / 19.0);
                if (border) c = edge;
                im.put(r.x + x, r.y + y, c);
            }
    };
    plate(0, 37);
    plate(78, r.w - 1);
    // The collector's posts, continuing the HUD's bracket through the indicator.
    for (int y = 0; y < h; ++y)
        for (int x : {38, 39, 40, 41, 74, 75, 76, 77}) {
            Col c(82, 88, 104);
            if (x == 38 || x == 74) c = Col(170, 185, 210);
            if (x == 41 || x == 77) c = Col(30, 33, 42);
            if ((x == 39 || x == 40 || x == 75 || x == 76) && ((r.y + y) % 6 == 2 || (r.y + y) % 6 == 3))
                c = on ? Col(120, 255, 130) : Col(255, 170, 50);
            im.put(r.x + x, r.y + y, c);
        }
    // Lamp.
    shade(im, r.x + 2, r.y + 2, 16, 16, [&](double x, double y, Col& c) {
        double d = std::hypot(x - 7, y - 8);
        if (d > 6.5) return false;
        if (d > 5.3) c = Col(105, 110, 122);
        else if (on) c = d < 2.2 ? Col(235, 255, 225) : (d < 4 ? Col(120, 245, 120) : Col(50, 190, 60));
        else c = d < 2.2 ? Col(70, 84, 72) : Col(38, 46, 40);
        return true;
    }, 0.5, 4, true);
    // Chevrons pointing into the collector from both sides.
    auto chevrons = [&](int x0, bool right) {
        shade(im, r.x + x0, r.y + 3, 18, 14, [&](double x, double y, Col& c) {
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
    shade(im, r.x + 98, r.y + 1, 18, 18, [&](double x, double y, Col& c) {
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
    const int w = spriteBeam.w, h = spriteBeam.h;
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
            im.put(spriteBeam.x + x, spriteBeam.y + y, c * (1.0 + streak));
        }
}
