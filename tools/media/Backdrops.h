#pragma once

#include "tools/media/Canvas.h"

#include <cstdint>
#include <vector>

// Space and the earth: the play field's backdrop, the earth that sits on it,
// and the stars and globe the title picture and the icons share.

// A nebula is soft, so it is painted in squares of nebulaCell pixels, each
// rounded to whole steps before the stars are laid on: smooth noise rounded
// pixel by pixel is mostly the rounding's own scatter, which no PNG file
// compresses, while one step from square to square is too fine to see at the
// game's scale. Its finest octaves, smaller than a square, are left out.
const int nebulaCell = 4;

// The middle, in pixel columns (or rows), of the square `cell` pixels wide
// that holds column (or row) v.
double cellCentre(int v, int cell);

// Scatters stars of three sizes over acc, a w x h picture of RGB sums, their
// number in proportion to its area; `wrap` makes them wrap round its edges.
void scatterStars(std::vector<double>& acc, int w, int h, uint32_t seed, double density, double dim, bool wrap);

// The starry nebula behind the play field, seamless when tiled.
void makeBackground(Image& im);

// The colour of the earth's surface, unlit, at point (nx, ny, nz) of the unit
// sphere facing the viewer, turned by `spin` about its axis.
Col globeColour(double nx, double ny, double nz, double spin);

// The earth at the centre of the play field, lit from the upper left.
void makeEarth(Image& im);
