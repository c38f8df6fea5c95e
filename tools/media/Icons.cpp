#include "tools/media/Icons.h"

#include "tools/media/Backdrops.h"
#include "tools/media/Canvas.h"
#include "tools/media/Geometry.h"
#include "tools/media/Noise.h"
#include "tools/media/Ship.h"

#include <algorithm>
#include <cmath>

namespace {

// Small icons keep only what survives at that size: the ship on a dark tile;
// from 32 some stars, from 48 the earth in the corner, from 128 the field's glow.
// A maskable icon fills its whole square, and keeps the ship and its glow in
// the middle circle of four fifths of its width, the part every mask shows.
Rgba drawIcon(int size, bool maskable) {
    Rgba icon(size);
    const int ss = 6;
    const double S = size, radius = maskable ? 0 : S * 0.2;
    const double scale = S / (size <= 16 ? 22.0 : (size < 48 ? 26.0 : 31.0)) * (maskable ? 0.75 : 1.0);
    const double cx = S * (size >= 48 && !maskable ? 0.54 : 0.5), cy = S * (size >= 48 && !maskable ? 0.46 : 0.5);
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
                    if (radius > 0 && std::hypot(qx, qy) > radius) continue;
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

}  // namespace

Rgba makeIcon(int size) { return drawIcon(size, false); }

Rgba makeMaskableIcon(int size) { return drawIcon(size, true); }
