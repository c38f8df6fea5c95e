/*
 * Paints the HUD frame in layers, later ones covering earlier ones: screen edge, metal panel, bar
 * slots, labels, then the bracket and its shoulders. The edge and panel stretch with the image,
 * but the rest sits at fixed pixels, so moving one piece means moving those it lines up with.
 */
#include "tools/media/HudFrame.h"

#include "tools/media/Lettering.h"
#include "tools/media/Noise.h"

#include <algorithm>
#include <string>
#include <utility>

void makeGui(Image& im) {
    const int w = im.w, h = im.h;
    auto metal = [&](int x, int y) {
        // The first term varies fast across x and slowly down y, the second the other way round,
        // giving crossed streaks. n stays in [0, 1), so brightness runs from 0.85 to 1.15.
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
                // Tested second, so the lit colour wins at the top-right and bottom-left corners,
                // where both tests hold.
                if (y == y1 + 1 || x == x1 + 1) c = Col(110, 118, 135);        // lit lip
                im.put(x, y, c);
            }
    };
    slot(318, 798, 521, 807);  // health 320..519 x 799..806
    // The health slot's lower lip falls on row 808 and this slot's upper lip on 809, so neither
    // can grow without painting over the other.
    slot(317, 810, 522, 817);  // energy 319..520 x 810..817 (slot 809..818)
    slot(19, 821, 822, 830);   // charge 21..820 x 822..829
    // Labels beside the hull and field bars, stamped into the panel.
    const Col ink(150, 162, 186), inkShadow(18, 20, 26);
    for (const auto& label : {std::make_pair(std::string("HULL"), 799), std::make_pair(std::string("FIELD"), 810)}) {
        // Subtracting the width lines both words up on their right ends, short of the slots' left
        // lips.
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
            // 10 - k is the shoulder's width on this row: nothing at y 786, nine pixels at y 795,
            // where the left one spans x 390 to 398.
            int k = 796 - y;
            if ((x < 399 && 399 - x <= 10 - k) || (x > 438 && x - 438 <= 10 - k)) {
                Col c = metal(x, y) * 1.1;
                if ((x < 399 && 399 - x == 10 - k) || (x > 438 && x - 438 == 10 - k)) c = Col(150, 162, 185);
                im.put(x, y, c);
            }
        }
}
