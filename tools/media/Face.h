#pragma once

#include "tools/media/Canvas.h"
#include "tools/media/Outline.h"

#include <string>
#include <vector>

// Zozeroz Display, the game's own face for its screen texts: capitals,
// figures and signs drawn on the grid of the size the game sets them at,
// with an even four-pixel stroke, square sides and corners cut at 45
// degrees, as an arcade cabinet would letter them. Small letters are the
// capitals again, so that "game paused" reads as the rest.

struct Glyph {
    // The characters it draws, as code points: a capital draws its small letter too.
    std::vector<unsigned> characters;
    // How far it moves the pen on, in design pixels.
    double advance = 0;
    // Its outline, with the pen's place on the baseline at the origin.
    std::vector<Contour> outline;
};

struct Face {
    std::string family, style, version, copyright, licence;
    // Design pixels to the em: the size the game writes at, so that every
    // square side lands on a whole pixel.
    int pixelsPerEm = 0;
    // How far the line reaches above and below the baseline, in design
    // pixels; the line's top is where the game puts a text.
    double ascent = 0, descent = 0;
    double capHeight = 0, stroke = 0;
    // The box drawn for a character the face lacks comes first.
    std::vector<Glyph> glyphs;
};

// The face, every glyph traced.
Face makeFace();

// Writes text in the face with the pen starting at (x, baselineY), each
// design pixel `scale` pixels of the picture: the contact sheet's sample.
void drawFaceText(Image& im, const Face& face, int x, int baselineY, const std::string& text, int scale, Col c);

// How wide drawFaceText writes the text.
int faceTextWidth(const Face& face, const std::string& text, int scale);
