/*
 * Works in two passes, because the height of the result is not known until everything is placed.
 * The first turns the sprite map's regions into tiles with a scale and a position, row by row, and
 * splits the face's characters into lines. The second creates the image and paints from those two
 * lists. The sheet is only read, and each region must lie inside it, since its pixels are fetched
 * without a bounds check.
 */
#include "tools/media/ContactSheet.h"

#include "window/SpriteMap.h"
#include "tools/media/Lettering.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Region {
    std::string name;
    int x, y, w, h;
};

// The sprite map exactly as the game cuts it.
std::vector<Region> spriteRegions() {
    std::vector<Region> r;
    forEachSpriteRegion([&](const char* name, int number, SDL_Rect rect) {
        std::string named = name;
        // A negative number means the region has none, so the name stands alone; 0 is a real
        // number and is shown.
        if (number >= 0) named += " " + std::to_string(number);
        r.push_back({named, rect.x, rect.y, rect.w, rect.h});
    });
    return r;
}

std::string label(const Region& r) {
    return r.name + " (" + std::to_string(r.x) + "," + std::to_string(r.y) + ")";
}

// The face's samples: every character it draws, at the game's size, then
// the same enlarged twice over, split where a line would run out of room.
struct FaceLine {
    std::string text;
    int scale;
};

std::vector<FaceLine> faceLines(const Face& face, int width) {
    std::string all;
    // Small letters are skipped because they draw as capitals and would only repeat shapes.
    for (const Glyph& g : face.glyphs)
        for (unsigned c : g.characters)
            if (c < 'a' || c > 'z') all += static_cast<char>(c);
    std::vector<FaceLine> lines = {{all, 1}, {"game paused: small letters are capitals", 1}};
    std::string line;
    for (char c : all) {
        // Measures the line with the next character added, so it is closed before it overflows and
        // that character opens the next one.
        if (faceTextWidth(face, line + c, 2) > width) {
            lines.push_back({line, 2});
            line.clear();
        }
        line += c;
    }
    lines.push_back({line, 2});
    return lines;
}

}  // namespace

// Lays the regions out in rows, each enlarged (4x where it fits) over a
// dark checkerboard that stands in for space, framed and named above.
Image makeContactSheet(const Image& sheet, const Face& face) {
    const int width = 1680, pad = 12, labelH = 20, maxTile = width - 2 * pad;
    struct Tile {
        Region r;
        int scale, x, y;
    };
    std::vector<Tile> tiles;
    int x = pad, y = pad + 40, rowH = 0;
    for (const Region& r : spriteRegions()) {
        // The 2 is room for the frame. Division rounds down: a region 500 wide gets 1654 / 500 =
        // 3, and one wider than 1654 is held at 1.
        const int scale = std::max(1, std::min(4, (maxTile - 2) / r.w));
        // Counting the label's width keeps the names of narrow sprites from running into their
        // neighbours.
        const int tw = std::max(r.w * scale + 2, textWidth(label(r), 2) + 2);
        const int th = r.h * scale + 2 + labelH;
        if (x + tw > width - pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        tiles.push_back({r, scale, x, y});
        x += tw + pad;
        rowH = std::max(rowH, th);
    }
    const int faceTop = y + rowH + pad;
    const std::vector<FaceLine> lines = faceLines(face, maxTile);
    int faceHeight = 40;
    // Must truncate line by line just as the drawing loop at the end does, or the height set aside
    // would drift from the height used.
    for (const FaceLine& l : lines) faceHeight += static_cast<int>((face.ascent + face.descent) * l.scale);
    Image out(width, faceTop + faceHeight + pad);
    for (int j = 0; j < out.h; ++j)
        for (int i = 0; i < out.w; ++i) out.put(i, j, Col(58, 60, 66));
    const std::string title = "ZOZEROZ 1 sprite sheet, " + std::to_string(spriteSheetWidth) + " x " +
                              std::to_string(spriteSheetHeight) + ": every region the game draws";
    drawText(out, pad, pad, title, 3, Col(235, 235, 240));
    for (const Tile& t : tiles) {
        drawText(out, t.x, t.y, label(t.r), 2, Col(250, 215, 120));
        const int ox = t.x, oy = t.y + labelH;
        for (int j = -1; j <= t.r.h * t.scale; ++j)
            for (int i = -1; i <= t.r.w * t.scale; ++i) {
                // The loops run one step beyond the enlarged region on each side, and those outer
                // steps are the frame. The divisions below therefore see only values from 0 up.
                const bool frame = i < 0 || j < 0 || i == t.r.w * t.scale || j == t.r.h * t.scale;
                Col c;
                if (frame) {
                    c = Col(150, 150, 160);
                } else {
                    const int sx = t.r.x + i / t.scale, sy = t.r.y + j / t.scale;
                    if (sheet.isKey(sx, sy)) c = ((i / 8 + j / 8) % 2) ? Col(16, 18, 28) : Col(26, 28, 40);
                    else c = sheet.get(sx, sy);
                }
                out.put(ox + 1 + i, oy + 1 + j, c);
            }
    }
    drawText(out, pad, faceTop, face.family + ", the screens' face, at the game's size and at twice it", 3,
             Col(235, 235, 240));
    int line = faceTop + 40;
    for (const FaceLine& l : lines) {
        drawFaceText(out, face, pad, line + static_cast<int>(face.ascent * l.scale), l.text, l.scale, Col(255, 150, 0));
        line += static_cast<int>((face.ascent + face.descent) * l.scale);
    }
    return out;
}
