#pragma once

#include <vector>

// Shapes the sprites are cut from, in a sprite's own coordinates.

struct P2 {
    double x, y;
};

// Whether (x, y) lies inside the polygon p, its corners in order.
bool inPoly(const std::vector<P2>& p, double x, double y);

// Whether (x, y) lies inside the ellipse centred at (cx, cy) with radii rx and ry.
bool inEllipse(double x, double y, double cx, double cy, double rx, double ry);

// The distance from (px, py) to the segment from (ax, ay) to (bx, by): strokes, streaks and girders.
double segDist(double px, double py, double ax, double ay, double bx, double by);
