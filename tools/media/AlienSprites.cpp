/*
 * Paints five sprites straight into their rectangles on the sheet. Each painter builds a shader
 * that takes a point in cell coordinates and decides which part of the sprite holds it. Where
 * parts overlap, the first test that returns wins, so the order of the tests is the drawing order.
 * A point in no part returns false and counts as transparent. The shader then goes to shade, which
 * samples it 16 times a pixel and writes the result. The painters share nothing but the image.
 */
#include "tools/media/AlienSprites.h"

#include "window/SpriteMap.h"
#include "tools/media/Geometry.h"
#include "tools/media/Noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Front parts are tested first. The light at (13, 14) straddles the body's left edge and would
// lose its inner part if the body came before it. The wings come last and fill only what the other
// parts leave.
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
            // The shading repeats every 3 units of x: x = 7.5 gives t = 0, the light tone, and x =
            // 9 gives t = 1, the dark one. Moving a barrel therefore shifts where its highlight
            // falls.
            double t = std::fabs(std::fmod(x, 3.0) - 1.5) / 1.5;
            c = mix(Col(170, 165, 175), Col(80, 75, 90), t);
            if (y > 27.5) c = Col(255, 120, 60);  // muzzle glow
            return true;
        }
        // Engines at the back of the body
        if (y > 22 && y < 26 && std::fabs(x - 25) < 6) {
            // The body has already claimed its own points, so only what hangs below its lower
            // curve shows, from about y = 24.5 on the centre line.
            c = std::fabs(x - 25) < 4 ? Col(255, 100, 140) : Col(90, 30, 70);
            return true;
        }
        // Wings
        if (inPoly(wing, x, y)) {
            double lit = clamp01((22 - y) / 13.0);
            c = mix(Col(80, 15, 25), Col(150, 35, 50), lit);
            // Ribs 0.7 wide start where x + 1 is a multiple of 6, at x = 5, 11, 17 and so on.
            if (std::fabs(std::fmod(x + 1.0, 6.0)) < 0.7 && y > 11) c = c * 0.7;
            return true;
        }
        return false;
    };
    const SDL_Rect& r = spriteGunship;
    shade(im, r.x, r.y, r.w, r.h, f);
}

// The gunship's homing missile: a lime plasma bolt, a four-pointed star round
// a white-hot core, so it never reads as fire or as a rock.
void drawMissile(Image& im) {
    auto f = [&](double x, double y, Col& c) {
        double dx = x - 7, dy = y - 7, d = std::hypot(dx, dy);
        double ax = std::fabs(dx), ay = std::fabs(dy);
        // An exponent below 1 pulls the sides inwards. The tips reach 6.8 along the axes, but on
        // the diagonals the star ends about 3 from the centre, inside the 4.2 disc, so only the
        // four tips stick out.
        bool star = std::pow(ax, 0.6) + std::pow(ay, 0.6) < std::pow(6.8, 0.6);  // four-pointed star
        if (d > 4.2 && !star) return false;
        if (d < 1.6) c = Col(250, 255, 235);
        else if (d < 2.8) c = Col(205, 255, 90);
        else if (d < 4.2) c = Col(120, 215, 40);
        else c = Col(72, 160, 30);
        return true;
    };
    const SDL_Rect& r = spriteMissile;
    // Crisp sampling keeps the four flat tones apart; averaging would blend them along their
    // borders.
    shade(im, r.x, r.y, r.w, r.h, f, 0.5, 4, true);
}

// The tests run outwards from the centre at (14, 14): eye to 3.2, dark ring to 4, armour to 10,
// then spikes. Each relies on the earlier ones having taken the smaller distances.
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
            // Height of the sphere's surface towards the viewer, 1 at the centre and 0 at d = 10.
            // It lights the middle, while the dx and dy terms brighten the upper left, since y
            // runs downwards.
            double z = std::sqrt(std::max(0.0, 1 - (d / 10) * (d / 10)));
            double lit = clamp01((-dx * 0.55 - dy * 0.6) / 10 * 0.8 + z * 0.6);
            c = mix(Col(35, 50, 38), Col(135, 160, 130), lit);
            // Eight plates to the turn. atan2 gives -PI to PI, so the sum stays between 4.5 and
            // 12.5 and fmod gets no negative value. Seams start at 22.5 degrees and every 45 from
            // there, the same angles as the spikes.
            double plate = std::fmod(a / (2 * PI) * 8 + 8.5, 1.0);
            if (plate < 0.08 || std::fabs(d - 7) < 0.35) c = c * 0.55;  // plate seams
            return true;
        }
        // Spikes
        for (int k = 0; k < 8; ++k) {
            double sa = k * PI / 4 + PI / 8;
            // The spike starts at radius 9, inside the armour's 10, so no gap opens at its foot.
            // Over 4.6 units its half width shrinks from 1.9 to 0.3.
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
    const SDL_Rect& r = spriteChaser;
    shade(im, r.x, r.y, r.w, r.h, f);
}

void drawCarrier(Image& im) {
    const std::vector<P2> hull = {{8, 3},   {14, 1},  {26, 1},  {32, 3},  {38, 12}, {39, 28},
                                  {34, 38}, {24, 39}, {16, 39}, {6, 38},  {1, 28},  {2, 12}};
    auto f = [&](double x, double y, Col& c) {
        // The hull clips everything after it, so later parts need no outline test of their own.
        if (!inPoly(hull, x, y)) return false;
        // Hangar bay with rows of lights
        if (x > 12 && x < 28 && y > 13 && y < 31) {
            c = Col(22, 16, 32);
            for (int row = 0; row < 3; ++row) {
                double ly = 16 + row * 6;
                // Four lights to a row, each 2 wide, from x = 13.2 and every 4 after. The bay's
                // frame is laid over them and trims the last at x = 27.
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
        // Light fades along the diagonal, from 1 at (4, 2) to about 0.06 at (34, 38), where 66 /
        // 70 is taken off.
        double lit = clamp01(1.0 - ((x - 4) + (y - 2)) / 70.0);
        c = mix(Col(45, 40, 62), Col(130, 115, 155), lit);
        if (std::fmod(y, 6.0) < 0.6 || std::fmod(x + 3, 8.0) < 0.6) c = c * 0.72;  // plating
        // Side hangar lights
        if ((std::fabs(x - 6) < 1 || std::fabs(x - 34) < 1) && std::fmod(y, 5.0) < 1.6 && y > 12 && y < 31)
            c = Col(255, 200, 80);
        return true;
    };
    const SDL_Rect& r = spriteCarrier;
    shade(im, r.x, r.y, r.w, r.h, f);
}

// The small alien: an amber orb with a dark equator of blinking ports.
void drawBall(Image& im) {
    auto f = [&](double x, double y, Col& c) {
        double dx = x - 7, dy = y - 7, d = std::hypot(dx, dy);
        if (d > 6.4) return false;
        double hl = clamp01(1.0 - std::hypot(x - 5.0, y - 4.4) / 4.0);
        c = mix(mix(Col(255, 196, 40), Col(176, 84, 10), d / 6.4), Col(255, 250, 215), hl * hl);
        // The band sags with the orb's roundness, from dy = 1 in the middle to about 1.58 at dx =
        // 6.
        if (std::fabs(dy - 1.0 - 0.08 * dx * dx * 0.2) < 0.95) {  // equator band
            c = Col(70, 30, 20);
            if (std::fmod(x + 0.5, 3.0) < 1.2 && std::fabs(dx) < 5.5) c = Col(255, 80, 60);  // ports
        }
        return true;
    };
    const SDL_Rect& r = spriteBall;
    shade(im, r.x, r.y, r.w, r.h, f, 0.5, 4, true);
}
