#include "tools/media/Title.h"

#include "tools/media/Backdrops.h"
#include "tools/media/Noise.h"
#include "tools/media/Ship.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Draws a big ship silhouette for the title picture.
void makeTitle(Image& im) {
    const int w = im.w, h = im.h;
    // Dim everything behind the text lines so the lettering stays readable.
    // The lines sit at y = 5..435 and 600..640; fade smoothly in and out of them.
    auto dimAt = [](double y) {
        double a = clamp01((y - 445) / 25.0);                         // leaving the upper block
        double b = clamp01((y - 570) / 25.0) * clamp01((670 - y) / 25.0);  // the lower line
        double open = a * (1 - b);
        return 0.45 + 0.55 * open;
    };
    std::vector<double> stars(static_cast<size_t>(w) * h * 3, 0.0);
    scatterStars(stars, w, h, 777u, 0.8, 0.75, false);
    // The nebula in squares, as the play field's (see nebulaCell), dimmed with them.
    std::vector<double> acc(stars.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double u = cellCentre(x, nebulaCell) / 140.0, v = cellCentre(y, nebulaCell) / 140.0;
            double n1 = fbm2(u, v, 21, 3);
            double a = std::pow(clamp01((n1 - 0.45) * 2.4), 2.0);
            double k = dimAt(cellCentre(y, nebulaCell));
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            const double nebula[3] = {3 + 22 * a, 4 + 6 * a, 12 + 30 * a};
            for (int c = 0; c < 3; ++c) acc[i + c] = std::round(nebula[c] * k) + stars[i + c] * dimAt(y);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            im.put(x, y, Col(acc[i], acc[i + 1], acc[i + 2]));
        }
    // The limb of the home planet along the bottom, lit from above.
    const double pcx = 420, pcy = 1830, PR = 1100;
    const int planetCell = 2;  // the land's coasts keep their shape in squares this small
    for (int y = 650; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x + 0.5 - pcx, y + 0.5 - pcy);
            Col base = im.get(x, y);
            if (d > PR) {
                double g = std::exp(-(d - PR) / 9.0);
                if (g < 0.01) continue;
                im.put(x, y, base + Col(30, 70, 160) * g);
            } else {
                // The lit surface in squares, as the nebula (see nebulaCell); only
                // the thin bright rim is drawn pixel by pixel.
                const double cx = cellCentre(x, planetCell) + 0.5, cy = cellCentre(y, planetCell) + 0.5;
                const double cellDepth = PR - std::hypot(cx - pcx, cy - pcy);
                double nx = (cx - pcx) / PR, ny = (cy - pcy) / PR;
                double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
                Col s = globeColour(nx * 4.0, ny * 4.0 + 3.2, nz, 0.3);
                double light = 0.55 * std::exp(-cellDepth / 70.0) + 0.12;
                Col c = s * light;
                c = Col(std::round(c.r), std::round(c.g), std::round(c.b));
                double rim = std::exp(-(PR - d) / 6.0);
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
