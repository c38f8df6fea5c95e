#include "tools/media/Face.h"

#include "window/Media.h"

#include <cmath>
#include <functional>

namespace {

// The grid every letter is drawn on, in design pixels: the stroke, the
// capitals' height, a letter's and a figure's width, and the middle bar,
// which sits halfway up as in a five-row arcade font.
const double S = 4;
const double H = 20;
const double W = 16;
const double F = 14;
const double barLow = 8, barHigh = 12;

// The cut of a corner. Half a pixel off the grid, its slanted edge passes
// between the centres of the pixels rather than through them, so that
// every renderer draws the same steps of it.
const double C = 3.5;

// What every glyph leaves clear on either side.
const double sideBearing = 2;

// The word space, as wide as a narrow letter.
const double spaceAdvance = 10;

// How far brackets and bars reach beyond the capitals, up and down.
const double bracketReach = 3;

// The line box. A text's top is where the game puts it, and its capitals
// take the rows 14 to 33 under it: the middle of the rows the layout was
// made for. They sit in the middle of the box too (SDL_ttf makes it a row
// taller than ascent and descent), so that a text centred by its box, as
// the pause is, is centred by its capitals.
const double ascent = 34;
const double descent = ascent - H - 1;

struct Letter {
    const char* characters;
    double width;
    std::function<Drawing()> draw;
};

// A drawing begun with one piece.
Drawing ink(const Shape& s) {
    Drawing d;
    d.add(s);
    return d;
}

// Mirrors a drawing's finished ink left to right within a width.
Shape mirrored(const Drawing& d, double width) {
    Shape s = d.shape();
    for (Contour& c : s.contours)
        for (Point& p : c) p.x = width - p.x;
    return s;
}

// The capitals' frame, all corners cut: O, and the start of C, G, Q, 0 and friends.
Shape ringOf(double width) { return frame(0, 0, width, H, S, allCorners, C); }

// Two bowls, each cut open on its own side before they join at the middle bar.
Drawing letterS() {
    Drawing upper;
    upper.add(frame(0, barLow, W, H, S, topLeft | topRight | bottomLeft, C))
        .cut(box(W - S, barLow - 1, W + 1, H - S));
    Drawing lower;
    lower.add(frame(0, 0, W, barHigh, S, topRight | bottomRight | bottomLeft, C)).cut(box(-1, S, S, barHigh + 1));
    Drawing d;
    d.add(upper.shape()).add(lower.shape());
    return d;
}

// A tall frame with its left corners cut deep, down to its side and two short arms.
Drawing parenthesis() {
    Drawing d;
    d.add(frame(0, -bracketReach, 12, H + bracketReach, S, topLeft | bottomLeft, 5.5))
        .cut(box(7, -bracketReach - 1, 13, H + bracketReach + 1))
        .cut(box(S, S - bracketReach, 13, H + bracketReach - S));
    return d;
}

Drawing squareBracket() {
    Drawing d;
    d.add(box(0, -bracketReach, S, H + bracketReach))
        .add(box(0, H + bracketReach - S, 7, H + bracketReach))
        .add(box(0, -bracketReach, 7, S - bracketReach));
    return d;
}

// A square bracket whose side steps out to a point at the middle bar.
Drawing curlyBracket() {
    Drawing d;
    d.add(box(3, -bracketReach, 3 + S, barLow))
        .add(box(3, barHigh, 3 + S, H + bracketReach))
        .add(box(0, barLow, 3 + S, barHigh))
        .add(box(3, H + bracketReach - S, 10, H + bracketReach))
        .add(box(3, -bracketReach, 10, S - bracketReach));
    return d;
}

// '>' pointing right across the capitals' height, its arms 45 degrees.
Shape chevron() {
    const double across = S * std::sqrt(2.0);
    return polygon({{0, H}, {H / 2, H / 2}, {0, 0}, {0, across}, {H / 2 - across, H / 2}, {0, H - across}});
}

// A full stop with a tail down to the left, standing on y.
Shape comma(double y) {
    Drawing d;
    d.add(box(1, y, 1 + S, y + S)).add(polygon({{1, y}, {1 + S, y}, {2, y - S}, {0, y - S}}));
    return d.shape();
}

// Every glyph but the space and the missing character's box, each with the
// characters it draws, the width of its ink, and how it is drawn with the
// ink's left edge at 0. Slanted strokes are kept inside their box, so that
// their level ends sit on the baseline and the capitals' height.
const Letter letters[] = {
    // The capitals, which draw the small letters too.
    {"Aa", W, [] {
         return ink(frame(0, barLow, W, H, S, topLeft | topRight, C)).add(box(0, 0, S, barLow)).add(box(W - S, 0, W, barLow));
     }},
    {"Bb", W, [] {
         return ink(frame(0, barLow, W - 2, H, S, topRight | bottomRight, C))
             .add(frame(0, 0, W, barHigh, S, topRight | bottomRight, C));
     }},
    {"Cc", W, [] { return ink(ringOf(W)).cut(box(W / 2, S, W + 1, H - S)); }},
    {"Dd", W, [] { return ink(frame(0, 0, W, H, S, topRight | bottomRight, C)); }},
    {"Ee", W, [] {
         return ink(box(0, 0, S, H)).add(box(0, H - S, W, H)).add(box(0, barLow, W - 3, barHigh)).add(box(0, 0, W, S));
     }},
    {"Ff", W, [] { return ink(box(0, 0, S, H)).add(box(0, H - S, W, H)).add(box(0, barLow, W - 3, barHigh)); }},
    {"Gg", W, [] { return ink(ringOf(W)).cut(box(W / 2, barHigh, W + 1, H - S)).add(box(W / 2, barLow, W, barHigh)); }},
    {"Hh", W, [] { return ink(box(0, 0, S, H)).add(box(W - S, 0, W, H)).add(box(0, barLow, W, barHigh)); }},
    {"Ii", S, [] { return ink(box(0, 0, S, H)); }},
    {"Jj", W, [] { return ink(frame(0, 0, W, H, S, bottomLeft | bottomRight, C)).cut(box(-1, barLow, W - S, H + 1)); }},
    {"Kk", W, [] {
         return ink(box(0, 0, S, H))
             .add(box(S, barLow, 7, barHigh))
             .add(slant({6, H / 2}, {W - 2.5, H}, S))
             .add(slant({W - 2.5, 0}, {6, H / 2}, S))
             .keep(box(0, 0, W, H));
     }},
    {"Ll", F, [] { return ink(box(0, 0, S, H)).add(box(0, 0, F, S)); }},
    {"Mm", 20, [] {
         return ink(box(0, 0, S, H))
             .add(box(20 - S, 0, 20, H))
             .add(slant({10, barLow}, {2, H}, S))
             .add(slant({10, barLow}, {18, H}, S))
             .keep(box(0, 0, 20, H));
     }},
    {"Nn", W, [] {
         return ink(box(0, 0, S, H)).add(box(W - S, 0, W, H)).add(slant({W - 2, 0}, {2, H}, S)).keep(box(0, 0, W, H));
     }},
    {"Oo", W, [] { return ink(ringOf(W)); }},
    {"Pp", W, [] { return ink(frame(0, barLow, W, H, S, topRight | bottomRight, C)).add(box(0, 0, S, barLow)); }},
    {"Qq", W, [] { return ink(ringOf(W)).add(pen({10, 5}, {W + 1.5, -1.5}, S)).keep(box(0, -2, W + 1, H)); }},
    {"Rr", W, [] {
         return ink(frame(0, barLow, W, H, S, topRight | bottomRight, C))
             .add(box(0, 0, S, barLow))
             .add(slant({W - 2, 0}, {8, barLow + 1}, S))
             .keep(box(0, 0, W, H));
     }},
    {"Ss", W, letterS},
    {"Tt", W, [] { return ink(box(0, H - S, W, H)).add(box(W / 2 - S / 2, 0, W / 2 + S / 2, H)); }},
    {"Uu", W, [] { return ink(frame(0, 0, W, H, S, bottomLeft | bottomRight, C)).cut(box(S, barHigh, W - S, H + 1)); }},
    {"Vv", W, [] { return ink(slant({W / 2, 0}, {2, H}, S)).add(slant({W / 2, 0}, {W - 2, H}, S)).keep(box(0, 0, W, H)); }},
    {"Ww", 20, [] {
         return ink(box(0, 0, S, H))
             .add(box(20 - S, 0, 20, H))
             .add(slant({2, 0}, {10, barHigh}, S))
             .add(slant({18, 0}, {10, barHigh}, S))
             .keep(box(0, 0, 20, H));
     }},
    {"Xx", W, [] { return ink(slant({2, 0}, {W - 2, H}, S)).add(slant({W - 2, 0}, {2, H}, S)).keep(box(0, 0, W, H)); }},
    {"Yy", W, [] {
         return ink(slant({W / 2, barLow}, {2, H}, S))
             .add(slant({W / 2, barLow}, {W - 2, H}, S))
             .add(box(W / 2 - S / 2, 0, W / 2 + S / 2, barLow + 1))
             .keep(box(0, 0, W, H));
     }},
    {"Zz", W, [] {
         return ink(box(0, H - S, W, H)).add(box(0, 0, W, S)).add(slant({2.5, S}, {W - 2.5, H - S}, S)).keep(box(0, 0, W, H));
     }},

    // The figures, a little narrower than the capitals and all one width,
    // so that times and dates keep their places.
    {"0", F, [] { return ink(ringOf(F)); }},
    {"1", F, [] {
         return ink(box(5, 0, 5 + S, H)).add(box(1, 0, F - 1, S)).add(pen({2, 15}, {7, 20}, S)).keep(box(0, 0, F, H));
     }},
    {"2", F, [] {
         return ink(frame(0, barLow, F, H, S, topLeft | topRight | bottomRight, C))
             .cut(box(-1, barHigh, F / 2, H - S))
             .add(box(0, 0, S, barHigh))
             .add(box(0, 0, F, S));
     }},
    {"3", F, [] { return ink(ringOf(F)).cut(box(-1, S, F / 2, H - S)).add(box(5, barLow, F - S, barHigh)); }},
    {"4", F, [] { return ink(box(0, barLow, S, H)).add(box(0, barLow, F, barHigh)).add(box(F - S, 0, F, H)); }},
    {"5", F, [] {
         return ink(frame(0, 0, F, barHigh, S, topRight | bottomRight, C))
             .cut(box(-1, S, F / 2, barLow))
             .add(box(0, barLow, S, H))
             .add(box(0, H - S, F, H));
     }},
    {"6", F, [] { return ink(ringOf(F)).cut(box(F / 2, barHigh, F + 1, H - S)).add(box(S, barLow, F - S, barHigh)); }},
    {"7", F, [] { return ink(box(0, H - S, F, H)).add(slant({5, 0}, {F - 2, H - S}, S)).keep(box(0, 0, F, H)); }},
    {"8", F, [] { return ink(frame(1, barLow, F - 1, H, S, allCorners, C)).add(frame(0, 0, F, barHigh, S, allCorners, C)); }},
    {"9", F, [] { return ink(ringOf(F)).cut(box(-1, S, F / 2, barLow)).add(box(S, barLow, F - S, barHigh)); }},

    // Stops, marks and signs: those of the texts, and those of the keys'
    // names that the options screen shows.
    {".", S, [] { return ink(box(0, 0, S, S)); }},
    {",", 1 + S, [] { return ink(comma(0)); }},
    {":", S, [] { return ink(box(0, S, S, 2 * S)).add(box(0, 3 * S, S, 4 * S)); }},
    {";", 1 + S, [] { return ink(comma(S)).add(box(1, 3 * S, 1 + S, 4 * S)); }},
    {"!", S, [] { return ink(box(0, barLow, S, H)).add(box(0, 0, S, S)); }},
    {"?", F, [] {
         return ink(frame(0, barLow, F, H, S, topLeft | topRight | bottomRight, C))
             .cut(box(-1, barLow - 1, 5, H - S))
             .add(box(5, 0, 5 + S, S));
     }},
    {"'", S, [] { return ink(box(0, H - 6, S, H)); }},
    {"\"", 10, [] { return ink(box(0, H - 6, S, H)).add(box(6, H - 6, 10, H)); }},
    {"`", 6, [] { return ink(slant({4.5, H - 5}, {1.5, H}, S)).keep(box(0, H - 5, 6, H)); }},
    {"-", 8, [] { return ink(box(0, barLow, 8, barHigh)); }},
    {"_", F, [] { return ink(box(0, -5, F, -1)); }},
    {"+", 12, [] { return ink(box(4, 4, 8, 16)).add(box(0, barLow, 12, barHigh)); }},
    {"=", 12, [] { return ink(box(0, S, 12, 2 * S)).add(box(0, 3 * S, 12, 4 * S)); }},
    {"/", 10, [] { return ink(slant({2, 0}, {8, H}, S)).keep(box(0, 0, 10, H)); }},
    {"\\", 10, [] { return ink(slant({8, 0}, {2, H}, S)).keep(box(0, 0, 10, H)); }},
    {"|", S, [] { return ink(box(0, -bracketReach, S, H + bracketReach)); }},
    {">", H / 2, [] { return ink(chevron()); }},
    {"<", H / 2, [] { return Drawing().add(mirrored(ink(chevron()), H / 2)); }},
    {"^", 12, [] {
         const double across = S * std::sqrt(2.0);
         return ink(polygon({{0, 14}, {6, H}, {12, 14}, {12, 14 - across}, {6, H - across}, {0, 14 - across}}));
     }},
    {"~", 12, [] {
         return ink(pen({0, 8}, {4, 12}, S)).add(pen({4, 12}, {8, 8}, S)).add(pen({8, 8}, {12, 12}, S)).keep(box(0, 6, 12, 14));
     }},
    {"*", 12, [] {
         return ink(box(4, 8, 8, H)).add(pen({0, 10}, {12, 18}, S)).add(pen({0, 18}, {12, 10}, S)).keep(box(0, 8, 12, H));
     }},
    // The times sign, Latin-1's 0xd7: a replay's speed and the window's scale.
    {"\xd7", 12, [] { return ink(pen({0, 4}, {12, 16}, S)).add(pen({0, 16}, {12, 4}, S)).keep(box(0, 4, 12, 16)); }},
    {"%", W, [] {
         return ink(slant({3, 0}, {W - 3, H}, S)).add(box(0, H - S, S, H)).add(box(W - S, 0, W, S)).keep(box(0, 0, W, H));
     }},
    {"#", W, [] { return ink(box(2, 0, 6, H)).add(box(10, 0, 14, H)).add(box(0, S, W, 2 * S)).add(box(0, 3 * S, W, 4 * S)); }},
    {"$", W, [] {
         return ink(letterS().shape())
             .add(box(W / 2 - S / 2, H, W / 2 + S / 2, H + bracketReach))
             .add(box(W / 2 - S / 2, -bracketReach, W / 2 + S / 2, 0));
     }},
    {"&", W, [] {
         return ink(frame(1, barLow, 12, H, S, allCorners, C))
             .add(frame(0, 0, 12, barHigh, S, topLeft | bottomLeft | bottomRight, C))
             .add(slant({W - 2, 0}, {8, barLow + 2}, S))
             .keep(box(0, 0, W, H));
     }},
    {"@", 20, [] {
         return ink(frame(0, 0, 20, H, S, allCorners, C))
             .cut(box(20 - S - 1, S, 21, barLow))
             .add(box(8, barLow, 20, barHigh))
             .add(box(8, 6, 12, 14));
     }},
    {"(", 7, parenthesis},
    {")", 7, [] { return Drawing().add(mirrored(parenthesis(), 7)); }},
    {"[", 7, squareBracket},
    {"]", 7, [] { return Drawing().add(mirrored(squareBracket(), 7)); }},
    {"{", 10, curlyBracket},
    {"}", 10, [] { return Drawing().add(mirrored(curlyBracket(), 10)); }},
};

// The missing character: an empty box as tall as the capitals.
Glyph missingGlyph() {
    Glyph g;
    g.advance = 12 + 2 * sideBearing;
    Drawing d;
    d.add(frame(0, 0, 12, H, 2, 0, 0));
    g.outline = d.outline();
    for (Contour& c : g.outline)
        for (Point& p : c) p.x += sideBearing;
    return g;
}

}  // namespace

Face makeFace() {
    Face face;
    face.family = "Zozeroz Display";
    face.style = "Regular";
    face.version = "Version 1.000";
    face.copyright = "Zozeroz Display is the game ZOZEROZ 1's own face, drawn by its media generator";
    face.licence =
        "Zozeroz Display is part of the game ZOZEROZ 1 and is free to use, copy, change and share under the game's "
        "licence, the MIT licence, in the file LICENSE that comes with it.";
    face.pixelsPerEm = fontSize;
    face.ascent = ascent;
    face.descent = descent;
    face.capHeight = H;
    face.stroke = S;
    face.glyphs.push_back(missingGlyph());

    Glyph space;
    space.characters = {' '};
    space.advance = spaceAdvance;
    face.glyphs.push_back(space);

    for (const Letter& letter : letters) {
        Glyph g;
        for (const char* c = letter.characters; *c; ++c) g.characters.push_back(static_cast<unsigned char>(*c));
        g.advance = letter.width + 2 * sideBearing;
        g.outline = letter.draw().outline();
        for (Contour& c : g.outline)
            for (Point& p : c) p.x += sideBearing;
        face.glyphs.push_back(g);
    }
    return face;
}

namespace {

const Glyph& glyphFor(const Face& face, unsigned char c) {
    for (const Glyph& g : face.glyphs)
        for (unsigned drawn : g.characters)
            if (drawn == c) return g;
    return face.glyphs[0];
}

}  // namespace

void drawFaceText(Image& im, const Face& face, int x, int baselineY, const std::string& text, int scale, Col c) {
    double pen = 0;
    for (char ch : text) {
        const Glyph& g = glyphFor(face, static_cast<unsigned char>(ch));
        const int left = x + static_cast<int>(pen * scale);
        const int width = static_cast<int>(std::ceil(g.advance * scale));
        const int top = baselineY - static_cast<int>(face.ascent * scale);
        const int height = static_cast<int>((face.ascent + face.descent) * scale);
        shade(im, left, top, width, height, [&](double i, double j, Col& out) {
            out = c;
            return windingNumber(g.outline, {i / scale, face.ascent - j / scale}) != 0;
        }, 0.5, 1);
        pen += g.advance;
    }
}

int faceTextWidth(const Face& face, const std::string& text, int scale) {
    double pen = 0;
    for (char ch : text) pen += glyphFor(face, static_cast<unsigned char>(ch)).advance;
    return static_cast<int>(std::ceil(pen * scale));
}
