#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The generator's canvas: colours as doubles on the usual 0 to 255 scale,
// pictures in plain RGB, and the supersampling painter every sprite uses.

// A colour; sums and blends may stray past 0 to 255 until a pixel is written.
struct Col {
    double r = 0, g = 0, b = 0;
    Col() = default;
    Col(double r_, double g_, double b_) : r(r_), g(g_), b(b_) {}
};

// Channel by channel sums: subsamples gathered for their average, light laid over a picture.
Col operator+(Col a, Col b);

// A colour made darker or brighter by a factor.
Col operator*(Col a, double k);

// The blend of a into b, t from 0 (all a) to 1 (all b), held to that range.
Col mix(Col a, Col b, double t);

// Piecewise-linear colour ramp over stops at evenly spaced positions.
Col ramp(const std::vector<Col>& stops, double t);

// A colour channel rounded and held to a byte.
uint8_t toByte(double v);

// A picture, born all key colour, that is, transparent.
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
    // The colour at (x, y), which must lie inside the picture.
    Col get(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return {double(px[i]), double(px[i + 1]), double(px[i + 2])};
    }
    // Whether nothing has been painted at (x, y) yet.
    bool isKey(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return px[i] == 0 && px[i + 1] == 255 && px[i + 2] == 255;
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
