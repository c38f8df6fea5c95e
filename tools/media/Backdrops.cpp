#include "tools/media/Backdrops.h"

#include "tools/media/Noise.h"

#include <algorithm>
#include <cmath>

namespace {

// The faintest light a star adds to a pixel. A fainter fringe is lost beside
// the star's own bright core at the game's scale, and costs the picture's file
// a scatter of faint pixels around every star; the few brightest stars keep
// their spikes to the last step.
const double starFringe = 8.0, spikeFringe = 0.5;

// Stars sit on half pixels and shine at brightnesses 30% apart: too close to
// tell apart one star at a time, and few enough shapes that the file finds
// each star's pixels again in the stars before it.
double starPlace(double v) { return std::round(v * 2) / 2; }
double starBrightness(double b) {
    const double step = std::log(1.3);
    return std::exp(std::round(std::log(b) / step) * step);
}

// Adds a star with a soft halo (and spikes for the brightest) onto an opaque
// image, wrapping around the edges when `wrap` is set.
void addStar(std::vector<double>& acc, int w, int h, double sx, double sy, double bright, double halo, Col tint,
             bool spikes, bool wrap) {
    int rad = static_cast<int>(std::ceil(halo * 3 + (spikes ? 8 : 1)));
    for (int dy = -rad; dy <= rad; ++dy)
        for (int dx = -rad; dx <= rad; ++dx) {
            int px = static_cast<int>(std::floor(sx)) + dx, py = static_cast<int>(std::floor(sy)) + dy;
            double ex = px + 0.5 - sx, ey = py + 0.5 - sy;
            double d2 = ex * ex + ey * ey;
            double v = bright * std::exp(-d2 / (2 * halo * halo));
            if (spikes) {
                double sp = bright * 0.5 * (std::exp(-ey * ey * 4) * std::exp(-std::fabs(ex) / 2.5) +
                                            std::exp(-ex * ex * 4) * std::exp(-std::fabs(ey) / 2.5));
                v += sp;
            }
            if (v < (spikes ? spikeFringe : starFringe)) continue;
            if (wrap) {
                px = wrapi(px, w);
                py = wrapi(py, h);
            } else if (px < 0 || py < 0 || px >= w || py >= h) {
                continue;
            }
            size_t i = (static_cast<size_t>(py) * w + px) * 3;
            acc[i] += v * tint.r;
            acc[i + 1] += v * tint.g;
            acc[i + 2] += v * tint.b;
        }
}

Col starTint(Rng& rng) {
    double k = rng.uni();
    if (k < 0.55) return Col(0.92, 0.95, 1.0);
    if (k < 0.75) return Col(0.75, 0.85, 1.0);
    if (k < 0.92) return Col(1.0, 0.92, 0.75);
    return Col(1.0, 0.72, 0.6);
}

}  // namespace

double cellCentre(int v, int cell) { return (v / cell) * cell + (cell - 1) / 2.0; }

void scatterStars(std::vector<double>& acc, int w, int h, uint32_t seed, double density, double dim, bool wrap) {
    Rng rng(seed);
    int area = w * h;
    int nSmall = static_cast<int>(area / 260.0 * density);
    int nMid = static_cast<int>(area / 4000.0 * density);
    int nBig = static_cast<int>(area / 45000.0 * density);
    struct Kind {
        int count;
        double least, spread, power, halo;
        bool spikes;
    };
    const Kind kinds[] = {{nSmall, 25, 110, 2.2, 0.45, false}, {nMid, 120, 110, 1, 0.75, false},
                          {nBig, 200, 55, 1, 1.0, true}};
    for (const Kind& kind : kinds)
        for (int k = 0; k < kind.count; ++k) {
            double x = starPlace(rng.range(0, w)), y = starPlace(rng.range(0, h));
            double b = starBrightness((kind.least + kind.spread * std::pow(rng.uni(), kind.power)) * dim);
            Col t = starTint(rng);
            addStar(acc, w, h, x, y, b, kind.halo, t, kind.spikes, wrap);
        }
}

void makeBackground(Image& im) {
    const int w = im.w, h = im.h;
    std::vector<double> acc(static_cast<size_t>(w) * h * 3, 0.0);
    // Nebula: two tileable noise layers, faint violet and faint blue, painted
    // in nebulaCell squares (see there).
    const int P = 7;  // lattice cells across the picture at the base octave
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double u = cellCentre(x, nebulaCell) * P / w, v = cellCentre(y, nebulaCell) * P / h;
            double n1 = fbm2(u, v, 11, 4, P);
            double n2 = fbm2(u * 2 + 3.7, v * 2 + 1.3, 12, 3, P * 2);
            double n3 = fbm2(u * 8, v * 8, 13, 1, P * 8);
            double a = std::pow(clamp01((n1 - 0.42) * 2.6), 2.0);
            double b = std::pow(clamp01((n2 - 0.45) * 2.4), 2.0);
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            double grain = 0.75 + 0.5 * n3;
            acc[i] = 4 + (42 * a + 8 * b) * grain;
            acc[i + 1] = 6 + (12 * a + 22 * b) * grain;
            acc[i + 2] = 16 + 5 * n3 + (55 * a + 48 * b) * grain;
            for (int k = 0; k < 3; ++k) acc[i + k] = std::round(acc[i + k]);
        }
    scatterStars(acc, w, h, 4242u, 1.0, 1.0, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = (static_cast<size_t>(y) * w + x) * 3;
            im.put(x, y, Col(acc[i], acc[i + 1], acc[i + 2]));
        }
}

// Shaded globe with land, ice and clouds; (nx, ny) in the unit disc.
Col globeColour(double nx, double ny, double nz, double spin) {
    // Rotate the view about the vertical axis, then tilt a little.
    double ca = std::cos(spin), sa = std::sin(spin);
    double px = nx * ca + nz * sa, pz = -nx * sa + nz * ca, py = ny;
    double ct = std::cos(0.35), st = std::sin(0.35);
    double qy = py * ct - pz * st, qz = py * st + pz * ct;
    py = qy;
    pz = qz;
    double land = fbm3(px * 1.8 + 5, py * 1.8 + 5, pz * 1.8 + 5, 808, 5);
    double cloud = fbm3(px * 3.2 + 9, py * 5.0 + 9, pz * 3.2 + 9, 909, 5);
    Col c;
    if (land > 0.53) {
        double hgt = clamp01((land - 0.53) * 6);
        c = ramp({Col(60, 120, 50), Col(95, 125, 55), Col(150, 125, 80), Col(130, 105, 80)}, hgt);
    } else {
        c = mix(Col(10, 35, 110), Col(25, 75, 160), clamp01((land - 0.3) * 4));
    }
    if (std::fabs(py) > 0.84 + 0.1 * (fbm3(px * 4, py * 4, pz * 4, 606, 3) - 0.5)) c = Col(235, 240, 245);  // polar ice
    double cl = clamp01((cloud - 0.52) * 4.0);
    c = mix(c, Col(245, 248, 252), cl * 0.85);
    return c;
}

void makeEarth(Image& im) {
    const double R = 47.0, RA = 49.6;
    const double lx = -0.6, ly = -0.45, lz = 0.66;
    const double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
    shade(im, 0, 0, 100, 100, [&](double x, double y, Col& c) {
        double dx = x - 50, dy = y - 50, d = std::hypot(dx, dy);
        if (d > RA) return false;
        double sunSide = clamp01(0.5 - (dx * lx + dy * ly) / (RA * ln) * 0.8);
        if (d > R) {  // thin atmosphere rim
            double t = (d - R) / (RA - R);
            c = mix(mix(Col(40, 70, 140), Col(150, 190, 255), 1 - sunSide), Col(20, 30, 80), t);
            return true;
        }
        double nx = dx / R, ny = dy / R, nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        Col s = globeColour(nx, ny, nz, 0.9);
        double diff = std::max(0.0, (nx * lx + ny * ly + nz * lz) / ln);
        c = s * (0.1 + 0.95 * diff);
        double rim = std::pow(1 - nz, 2.5);
        c = mix(c, Col(110, 160, 255) * (0.35 + 0.65 * diff), rim * 0.8);
        return true;
    });
}
