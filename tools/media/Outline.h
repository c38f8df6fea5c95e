#pragma once

#include <vector>

// The pen of the game's face: letters are put together from a few kinds of
// pieces (bars, frames with cut corners, slanted strokes), added to each
// other, cut out of each other or kept inside each other, and the result is
// traced into the clean outlines a font file holds.
//
// Coordinates are the face's design pixels: 40 to the em, as the game sets
// its text, with y going up from the baseline.

struct Point {
    double x = 0, y = 0;
};

// A closed polygon, its last point joined back to its first.
using Contour = std::vector<Point>;

// A piece: its contours, filled where they wind around a point at all.
struct Shape {
    std::vector<Contour> contours;
};

// A solid bar from (x0, y0) to (x1, y1).
Shape box(double x0, double y0, double x1, double y1);

// A filled polygon.
Shape polygon(const Contour& points);

// Which corners of a frame are cut at 45 degrees.
enum Corner { bottomLeft = 1, bottomRight = 2, topRight = 4, topLeft = 8, allCorners = 15 };

// A frame of an even stroke around the rectangle (x0, y0)-(x1, y1), the
// corners named in `corners` cut by `cut` on the outside and by as much less
// on the inside as keeps the stroke across the cut as thick as the sides.
Shape frame(double x0, double y0, double x1, double y1, double stroke, int corners, double cut);

// A slanted stroke between two points on its middle line, its ends level:
// wide enough across that the stroke is `stroke` thick square to its slope.
Shape slant(Point bottom, Point top, double stroke);

// A stroke `stroke` thick from a to b with square ends.
Shape pen(Point a, Point b, double stroke);

// A letter in the making: pieces added, cut away or kept, in order.
class Drawing {
public:
    Drawing& add(const Shape& shape);
    Drawing& cut(const Shape& shape);
    // Keeps only what lies inside the shape.
    Drawing& keep(const Shape& shape);

    // Whether the point is ink.
    bool inside(Point p) const;

    // The boundary of the ink as simple contours that neither cross nor
    // overlap: the outside of each part clockwise and each hole in it
    // counter-clockwise, the ink on the right of every edge, as TrueType
    // lays outlines out; straight runs are joined into single edges.
    std::vector<Contour> outline() const;

    // The finished ink as a piece of its own, for a letter made of parts
    // that are each cut before they are joined.
    Shape shape() const;

private:
    enum class Step { add, cut, keep };
    struct Piece {
        Step step;
        Shape shape;
    };
    std::vector<Piece> pieces;
};

// How many times the contours wind around the point, counter-clockwise
// counted positive.
int windingNumber(const std::vector<Contour>& contours, Point p);

// The area the contour encloses, positive when it runs counter-clockwise.
double signedArea(const Contour& contour);
