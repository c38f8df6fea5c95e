#include "tools/media/Outline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double length(Point a) { return std::sqrt(dot(a, a)); }

// How close two design coordinates must be to count as one: far below
// anything the face draws, far above what doubles lose.
const double sameSpot = 1e-7;

// Where a test point stands beside an edge to ask which side is ink.
const double besideEdge = 1e-4;

struct Edge {
    Point a, b;
};

// A point rounded to a key, so that the ends of traced edges meet exactly.
std::pair<long long, long long> key(Point p) {
    return {std::llround(p.x / sameSpot / 100), std::llround(p.y / sameSpot / 100)};
}

// Where along a, as a fraction of it, the edges b cross or touch it,
// including where b's ends lie on it and where the two run together.
void crossings(const Edge& a, const Edge& b, std::vector<double>& at) {
    const Point r = a.b - a.a, s = b.b - b.a;
    const double rr = dot(r, r);
    const double d = cross(r, s);
    if (std::fabs(d) > sameSpot * length(r) * length(s)) {
        const double t = cross(b.a - a.a, s) / d;
        const double u = cross(b.a - a.a, r) / d;
        if (t > 0 && t < 1 && u >= -sameSpot && u <= 1 + sameSpot) at.push_back(t);
        return;
    }
    // Parallel: only edges on one line share points.
    if (std::fabs(cross(b.a - a.a, r)) > sameSpot * length(r)) return;
    for (Point p : {b.a, b.b}) {
        const double t = dot(p - a.a, r) / rr;
        if (t > 0 && t < 1) at.push_back(t);
    }
}

// The contour that winds the other way round.
Contour reversed(Contour c) {
    std::reverse(c.begin(), c.end());
    return c;
}

// Drops the points where the contour goes straight on.
Contour joinedStraightRuns(const Contour& c) {
    Contour out;
    const size_t n = c.size();
    for (size_t i = 0; i < n; ++i) {
        const Point before = c[(i + n - 1) % n], here = c[i], after = c[(i + 1) % n];
        const Point in = here - before, on = after - here;
        const bool straight = std::fabs(cross(in, on)) <= sameSpot * length(in) * length(on) && dot(in, on) > 0;
        if (!straight) out.push_back(here);
    }
    return out;
}

// The rectangle with its named corners cut, counter-clockwise from the
// bottom left.
Contour cutRectangle(double x0, double y0, double x1, double y1, int corners, double cut) {
    Contour c;
    auto corner = [&](int which, Point at, Point first, Point second) {
        if ((corners & which) && cut > 0) {
            c.push_back(at + first * cut);
            c.push_back(at + second * cut);
        } else {
            c.push_back(at);
        }
    };
    corner(bottomLeft, {x0, y0}, {0, 1}, {1, 0});
    corner(bottomRight, {x1, y0}, {-1, 0}, {0, 1});
    corner(topRight, {x1, y1}, {0, -1}, {-1, 0});
    corner(topLeft, {x0, y1}, {1, 0}, {0, -1});
    return c;
}

}  // namespace

Shape box(double x0, double y0, double x1, double y1) {
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

Shape polygon(const Contour& points) {
    Shape s;
    s.contours.push_back(points);
    return s;
}

Shape frame(double x0, double y0, double x1, double y1, double stroke, int corners, double cut) {
    // A cut's inner edge lies a stroke further in square to the cut, which
    // takes the corner of the inner rectangle back by (2 - sqrt 2) strokes.
    const double inner = std::max(0.0, cut - stroke * (2 - std::sqrt(2.0)));
    Shape s;
    s.contours.push_back(cutRectangle(x0, y0, x1, y1, corners, cut));
    s.contours.push_back(reversed(cutRectangle(x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke, corners, inner)));
    return s;
}

Shape slant(Point bottom, Point top, double stroke) {
    const Point along = top - bottom;
    const double half = stroke * length(along) / std::fabs(along.y) / 2;
    return polygon({{bottom.x - half, bottom.y}, {bottom.x + half, bottom.y}, {top.x + half, top.y}, {top.x - half, top.y}});
}

Shape pen(Point a, Point b, double stroke) {
    const Point along = b - a;
    const Point side = Point{-along.y, along.x} * (stroke / 2 / length(along));
    return polygon({a - side, b - side, b + side, a + side});
}

Drawing& Drawing::add(const Shape& shape) {
    pieces.push_back({Step::add, shape});
    return *this;
}

Drawing& Drawing::cut(const Shape& shape) {
    pieces.push_back({Step::cut, shape});
    return *this;
}

Drawing& Drawing::keep(const Shape& shape) {
    pieces.push_back({Step::keep, shape});
    return *this;
}

bool Drawing::inside(Point p) const {
    bool ink = false;
    for (const Piece& piece : pieces) {
        const bool in = windingNumber(piece.shape.contours, p) != 0;
        if (piece.step == Step::add) ink = ink || in;
        else if (piece.step == Step::cut) ink = ink && !in;
        else ink = ink && in;
    }
    return ink;
}

// Every edge of every piece is split where another meets it; a part of an
// edge is on the boundary when ink lies on one side of it and not on the
// other. Those parts, turned to have the ink on their right, are then
// followed end to start into closed contours.
std::vector<Contour> Drawing::outline() const {
    std::vector<Edge> edges;
    for (const Piece& piece : pieces)
        for (const Contour& c : piece.shape.contours)
            for (size_t i = 0; i < c.size(); ++i) edges.push_back({c[i], c[(i + 1) % c.size()]});

    std::vector<Edge> boundary;
    std::map<std::pair<std::pair<long long, long long>, std::pair<long long, long long>>, bool> seen;
    for (const Edge& e : edges) {
        std::vector<double> at = {0, 1};
        for (const Edge& other : edges) crossings(e, other, at);
        std::sort(at.begin(), at.end());
        for (size_t i = 0; i + 1 < at.size(); ++i) {
            const Point a = e.a + (e.b - e.a) * at[i], b = e.a + (e.b - e.a) * at[i + 1];
            const Point along = b - a;
            const double len = length(along);
            if (len < sameSpot * 100) continue;
            const Point middle = (a + b) * 0.5, left = Point{-along.y, along.x} * (besideEdge / len);
            const bool inkLeft = inside(middle + left), inkRight = inside(middle - left);
            if (inkLeft == inkRight) continue;
            const Edge part = inkRight ? Edge{a, b} : Edge{b, a};
            if (seen.emplace(std::make_pair(key(part.a), key(part.b)), true).second) boundary.push_back(part);
        }
    }

    std::multimap<std::pair<long long, long long>, size_t> from;
    for (size_t i = 0; i < boundary.size(); ++i) from.emplace(key(boundary[i].a), i);
    std::vector<bool> used(boundary.size(), false);
    std::vector<Contour> contours;
    for (size_t first = 0; first < boundary.size(); ++first) {
        if (used[first]) continue;
        Contour c;
        size_t at = first;
        while (!used[at]) {
            used[at] = true;
            c.push_back(boundary[at].a);
            // Where two parts meet at a corner, the sharpest turn to the
            // right keeps each part its own contour.
            const Point in = boundary[at].b - boundary[at].a;
            size_t next = at;
            double best = 10;
            auto range = from.equal_range(key(boundary[at].b));
            for (auto it = range.first; it != range.second; ++it) {
                if (used[it->second] && it->second != first) continue;
                const Point out = boundary[it->second].b - boundary[it->second].a;
                const double turn = std::atan2(cross(in, out), dot(in, out));
                if (turn < best) {
                    best = turn;
                    next = it->second;
                }
            }
            at = next;
        }
        c = joinedStraightRuns(c);
        if (c.size() >= 3) contours.push_back(c);
    }
    return contours;
}

Shape Drawing::shape() const {
    return Shape{outline()};
}

int windingNumber(const std::vector<Contour>& contours, Point p) {
    int winding = 0;
    for (const Contour& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            const Point a = c[i], b = c[(i + 1) % c.size()];
            if (a.y <= p.y) {
                if (b.y > p.y && cross(b - a, p - a) > 0) ++winding;
            } else if (b.y <= p.y && cross(b - a, p - a) < 0) {
                --winding;
            }
        }
    return winding;
}

double signedArea(const Contour& contour) {
    double twice = 0;
    for (size_t i = 0; i < contour.size(); ++i)
        twice += cross(contour[i], contour[(i + 1) % contour.size()]);
    return twice / 2;
}
