#include "tools/media/TrueType.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>

namespace {

// A table's bytes, written big-endian as every TrueType number is.
struct Bytes {
    std::vector<uint8_t> data;
    void u8(unsigned v) { data.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v >> 8);
        u8(v);
    }
    void s16(int v) { u16(static_cast<unsigned>(v) & 0xffff); }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xffff);
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v >> 32));
        u32(static_cast<uint32_t>(v));
    }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) u8(static_cast<unsigned char>(t[i]));
    }
    void append(const std::vector<uint8_t>& more) { data.insert(data.end(), more.begin(), more.end()); }
    void padTo(size_t multiple) {
        while (data.size() % multiple) u8(0);
    }
    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
};

// The sum of the bytes as big-endian 32-bit words, the last one padded with zeros.
uint32_t checksum(const std::vector<uint8_t>& bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0);
        sum += word;
    }
    return sum;
}

// The largest power of two not above n, and its exponent, for the binary
// search fields of the table directory and the character map.
unsigned floorPowerOfTwo(unsigned n, unsigned& exponent) {
    unsigned p = 1;
    exponent = 0;
    while (p * 2 <= n) {
        p *= 2;
        ++exponent;
    }
    return p;
}

// When this version of the face was drawn, in seconds since 1904 as the font
// clock counts: 2026-12-17.
const uint64_t drawnOn = 3880310400ull;

// A glyph in font units.
struct UnitGlyph {
    std::vector<std::vector<std::pair<int, int>>> contours;
    int advance = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int points = 0;
    bool empty() const { return contours.empty(); }
};

std::vector<UnitGlyph> inUnits(const Face& face) {
    const double unitsPerPixel = double(unitsPerEm) / face.pixelsPerEm;
    std::vector<UnitGlyph> glyphs;
    for (const Glyph& g : face.glyphs) {
        UnitGlyph u;
        u.advance = static_cast<int>(std::lround(g.advance * unitsPerPixel));
        u.xMin = u.yMin = INT_MAX;
        u.xMax = u.yMax = INT_MIN;
        for (const Contour& c : g.outline) {
            std::vector<std::pair<int, int>> points;
            for (const Point& p : c) {
                const std::pair<int, int> q(static_cast<int>(std::lround(p.x * unitsPerPixel)),
                                            static_cast<int>(std::lround(p.y * unitsPerPixel)));
                if (points.empty() || points.back() != q) points.push_back(q);
            }
            while (points.size() > 1 && points.front() == points.back()) points.pop_back();
            if (points.size() < 3) continue;
            for (const auto& q : points) {
                u.xMin = std::min(u.xMin, q.first);
                u.xMax = std::max(u.xMax, q.first);
                u.yMin = std::min(u.yMin, q.second);
                u.yMax = std::max(u.yMax, q.second);
            }
            u.points += static_cast<int>(points.size());
            u.contours.push_back(points);
        }
        if (u.empty()) u.xMin = u.yMin = u.xMax = u.yMax = 0;
        glyphs.push_back(u);
    }
    return glyphs;
}

// A simple glyph: straight edges only, every point on the outline, each
// coordinate stored as the step from the one before in as few bytes as it
// takes, and runs of equal flags stored once with a repeat count.
std::vector<uint8_t> glyphRecord(const UnitGlyph& g) {
    Bytes b;
    if (g.empty()) return b.data;
    b.s16(static_cast<int>(g.contours.size()));
    b.s16(g.xMin);
    b.s16(g.yMin);
    b.s16(g.xMax);
    b.s16(g.yMax);
    int end = -1;
    for (const auto& c : g.contours) {
        end += static_cast<int>(c.size());
        b.u16(static_cast<unsigned>(end));
    }
    b.u16(0);  // no instructions
    std::vector<uint8_t> flags;
    Bytes xs, ys;
    int x = 0, y = 0;
    for (const auto& c : g.contours)
        for (const auto& p : c) {
            uint8_t flag = 0x01;  // on the curve
            const int dx = p.first - x, dy = p.second - y;
            if (dx == 0) flag |= 0x10;
            else if (std::abs(dx) < 256) {
                flag |= 0x02 | (dx > 0 ? 0x10 : 0);
                xs.u8(static_cast<unsigned>(std::abs(dx)));
            } else xs.s16(dx);
            if (dy == 0) flag |= 0x20;
            else if (std::abs(dy) < 256) {
                flag |= 0x04 | (dy > 0 ? 0x20 : 0);
                ys.u8(static_cast<unsigned>(std::abs(dy)));
            } else ys.s16(dy);
            flags.push_back(flag);
            x = p.first;
            y = p.second;
        }
    for (size_t i = 0; i < flags.size();) {
        size_t run = 1;
        while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
        if (run > 1) {
            b.u8(flags[i] | 0x08);
            b.u8(static_cast<unsigned>(run - 1));
        } else {
            b.u8(flags[i]);
        }
        i += run;
    }
    b.append(xs.data);
    b.append(ys.data);
    return b.data;
}

// Format 4 maps the characters in segments of consecutive codes whose
// glyphs are consecutive too; a small letter's segment leads to the capitals.
std::vector<uint8_t> characterMap(const Face& face) {
    std::map<unsigned, unsigned> glyphOf;
    for (size_t i = 0; i < face.glyphs.size(); ++i)
        for (unsigned c : face.glyphs[i].characters) glyphOf[c] = static_cast<unsigned>(i);
    struct Segment {
        unsigned start, end;
        int delta;
    };
    std::vector<Segment> segments;
    for (const auto& [code, glyph] : glyphOf) {
        const int delta = static_cast<int>(glyph) - static_cast<int>(code);
        if (!segments.empty() && segments.back().end + 1 == code && segments.back().delta == delta) segments.back().end = code;
        else segments.push_back({code, code, delta});
    }
    segments.push_back({0xffff, 0xffff, 1});
    const unsigned count = static_cast<unsigned>(segments.size());
    unsigned exponent;
    const unsigned searchRange = 2 * floorPowerOfTwo(count, exponent);

    Bytes sub;
    sub.u16(4);
    sub.u16(16 + 8 * count);
    sub.u16(0);  // any language
    sub.u16(2 * count);
    sub.u16(searchRange);
    sub.u16(exponent);
    sub.u16(2 * count - searchRange);
    for (const Segment& s : segments) sub.u16(s.end);
    sub.u16(0);
    for (const Segment& s : segments) sub.u16(s.start);
    for (const Segment& s : segments) sub.s16(static_cast<int16_t>(s.delta));
    for (size_t i = 0; i < segments.size(); ++i) sub.u16(0);

    // The one map serves Unicode's platform and Windows' Unicode encoding alike.
    Bytes cmap;
    cmap.u16(0);
    cmap.u16(2);
    const unsigned first = 4 + 2 * 8;
    cmap.u16(0);
    cmap.u16(3);
    cmap.u32(first);
    cmap.u16(3);
    cmap.u16(1);
    cmap.u32(first);
    cmap.append(sub.data);
    return cmap.data;
}

std::vector<uint8_t> names(const Face& face) {
    const std::string full = face.family + (face.style == "Regular" ? "" : " " + face.style);
    std::string postScript;
    for (char c : face.family)
        if (c != ' ') postScript += c;
    postScript += "-" + face.style;
    const std::pair<int, std::string> records[] = {
        {0, face.copyright},
        {1, face.family},
        {2, face.style},
        {3, face.family + " " + face.style + " " + face.version},
        {4, full},
        {5, face.version},
        {6, postScript},
        {13, face.licence},
    };
    const unsigned count = sizeof records / sizeof records[0];
    Bytes table, strings;
    table.u16(0);
    table.u16(count);
    table.u16(6 + 12 * count);
    for (const auto& [id, text] : records) {
        // Windows' Unicode names, in UTF-16, big-endian; the texts are ASCII.
        table.u16(3);
        table.u16(1);
        table.u16(0x409);
        table.u16(static_cast<unsigned>(id));
        table.u16(static_cast<unsigned>(2 * text.size()));
        table.u16(static_cast<unsigned>(strings.data.size()));
        for (char c : text) strings.u16(static_cast<unsigned char>(c));
    }
    table.append(strings.data);
    return table.data;
}

}  // namespace

std::vector<uint8_t> trueTypeFont(const Face& face) {
    const std::vector<UnitGlyph> glyphs = inUnits(face);
    const double unitsPerPixel = double(unitsPerEm) / face.pixelsPerEm;
    const int ascender = static_cast<int>(std::lround(face.ascent * unitsPerPixel));
    const int descender = -static_cast<int>(std::lround(face.descent * unitsPerPixel));
    const int capHeight = static_cast<int>(std::lround(face.capHeight * unitsPerPixel));

    int xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
    int maxPoints = 0, maxContours = 0, advanceMax = 0;
    int minLeft = INT_MAX, minRight = INT_MAX, maxExtent = INT_MIN;
    long advanceSum = 0;
    int advanced = 0;
    for (const UnitGlyph& g : glyphs) {
        advanceMax = std::max(advanceMax, g.advance);
        if (g.advance > 0) {
            advanceSum += g.advance;
            ++advanced;
        }
        if (g.empty()) continue;
        xMin = std::min(xMin, g.xMin);
        yMin = std::min(yMin, g.yMin);
        xMax = std::max(xMax, g.xMax);
        yMax = std::max(yMax, g.yMax);
        maxPoints = std::max(maxPoints, g.points);
        maxContours = std::max(maxContours, static_cast<int>(g.contours.size()));
        minLeft = std::min(minLeft, g.xMin);
        minRight = std::min(minRight, g.advance - g.xMax);
        maxExtent = std::max(maxExtent, g.xMax);
    }
    const unsigned glyphCount = static_cast<unsigned>(glyphs.size());

    Bytes glyf, loca;
    for (const UnitGlyph& g : glyphs) {
        loca.u16(static_cast<unsigned>(glyf.data.size() / 2));
        glyf.append(glyphRecord(g));
        glyf.padTo(2);
    }
    loca.u16(static_cast<unsigned>(glyf.data.size() / 2));

    Bytes head;
    head.u16(1);
    head.u16(0);
    head.u32(0x00010000);  // the face's revision, 1.0
    head.u32(0);           // the whole file's checksum adjustment, set last
    head.u32(0x5F0F3CF5);
    // The baseline at y 0, the side bearing at x 0 and sizes in whole pixels.
    head.u16(0x000B);
    head.u16(unitsPerEm);
    head.u64(drawnOn);
    head.u64(drawnOn);
    head.s16(xMin);
    head.s16(yMin);
    head.s16(xMax);
    head.s16(yMax);
    head.u16(0);  // plain style
    head.u16(8);  // smallest readable size in pixels
    head.s16(2);  // left to right, with neutral signs
    head.s16(0);  // short offsets in loca
    head.s16(0);

    Bytes hhea;
    hhea.u32(0x00010000);
    hhea.s16(ascender);
    hhea.s16(descender);
    hhea.s16(0);
    hhea.u16(static_cast<unsigned>(advanceMax));
    hhea.s16(minLeft);
    hhea.s16(minRight);
    hhea.s16(maxExtent);
    hhea.s16(1);  // upright caret
    hhea.s16(0);
    hhea.s16(0);
    for (int i = 0; i < 4; ++i) hhea.s16(0);
    hhea.s16(0);
    hhea.u16(glyphCount);

    Bytes maxp;
    maxp.u32(0x00010000);
    maxp.u16(glyphCount);
    maxp.u16(static_cast<unsigned>(maxPoints));
    maxp.u16(static_cast<unsigned>(maxContours));
    maxp.u16(0);
    maxp.u16(0);
    maxp.u16(2);  // zones: the glyph's, and the twilight zone it leaves unused
    for (int i = 0; i < 8; ++i) maxp.u16(0);

    unsigned firstChar = 0xffff, lastChar = 0;
    for (const Glyph& g : face.glyphs)
        for (unsigned c : g.characters) {
            firstChar = std::min(firstChar, c);
            lastChar = std::max(lastChar, c);
        }
    const int stroke = static_cast<int>(std::lround(face.stroke * unitsPerPixel));
    Bytes os2;
    os2.u16(4);
    os2.s16(static_cast<int>(std::lround(double(advanceSum) / advanced)));
    os2.u16(400);  // the one weight
    os2.u16(5);    // the one width
    os2.u16(0);    // free to embed
    os2.s16(650);  // subscripts and superscripts, should a program make them
    os2.s16(600);
    os2.s16(0);
    os2.s16(75);
    os2.s16(650);
    os2.s16(600);
    os2.s16(0);
    os2.s16(350);
    os2.s16(stroke);          // the strikeout is a stroke
    os2.s16(capHeight / 2);   // through the middle of the capitals
    os2.s16(0);
    for (int i = 0; i < 10; ++i) os2.u8(0);  // no PANOSE classification
    os2.u32(0x3);  // Basic Latin and Latin-1
    os2.u32(0);
    os2.u32(0);
    os2.u32(0);
    os2.tag("ZOZR");
    os2.u16(0x40);  // regular
    os2.u16(firstChar);
    os2.u16(std::min(lastChar, 0xffffu));
    os2.s16(ascender);
    os2.s16(descender);
    os2.s16(0);
    os2.u16(static_cast<unsigned>(std::max(ascender, yMax)));
    os2.u16(static_cast<unsigned>(std::max(-descender, -yMin)));
    os2.u32(0x1);  // the Latin-1 code page
    os2.u32(0);
    os2.s16(capHeight);  // the small letters are capitals
    os2.s16(capHeight);
    os2.u16(0);
    os2.u16(' ');
    os2.u16(0);

    Bytes hmtx;
    for (const UnitGlyph& g : glyphs) {
        hmtx.u16(static_cast<unsigned>(g.advance));
        hmtx.s16(g.xMin);
    }

    Bytes post;
    post.u32(0x00030000);  // no glyph names
    post.u32(0);
    post.s16(-stroke);  // the underline a stroke under the baseline, a stroke thick
    post.s16(stroke);
    post.u32(0);
    for (int i = 0; i < 4; ++i) post.u32(0);

    struct Table {
        const char* tag;
        std::vector<uint8_t> data;
    };
    // In the order the tables are best read in; the directory lists them by tag.
    std::vector<Table> tables = {
        {"head", head.data}, {"hhea", hhea.data},        {"maxp", maxp.data},  {"OS/2", os2.data},
        {"hmtx", hmtx.data}, {"cmap", characterMap(face)}, {"loca", loca.data}, {"glyf", glyf.data},
        {"name", names(face)}, {"post", post.data},
    };
    std::vector<size_t> byTag(tables.size());
    for (size_t i = 0; i < byTag.size(); ++i) byTag[i] = i;
    std::sort(byTag.begin(), byTag.end(),
              [&](size_t a, size_t b) { return std::string(tables[a].tag, 4) < std::string(tables[b].tag, 4); });

    const unsigned count = static_cast<unsigned>(tables.size());
    unsigned exponent;
    const unsigned searchRange = 16 * floorPowerOfTwo(count, exponent);
    Bytes font;
    font.u32(0x00010000);
    font.u16(count);
    font.u16(searchRange);
    font.u16(exponent);
    font.u16(16 * count - searchRange);
    const size_t directory = font.data.size();
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 16; ++k) font.u8(0);
    std::vector<size_t> offsets(count);
    size_t headAt = 0;
    for (size_t i = 0; i < count; ++i) {
        offsets[i] = font.data.size();
        if (std::string(tables[i].tag) == "head") headAt = offsets[i];
        font.append(tables[i].data);
        font.padTo(4);
    }
    for (size_t slot = 0; slot < count; ++slot) {
        const Table& t = tables[byTag[slot]];
        const size_t at = directory + 16 * slot;
        for (int k = 0; k < 4; ++k) font.data[at + k] = static_cast<uint8_t>(t.tag[k]);
        font.put32(at + 4, checksum(t.data));
        font.put32(at + 8, static_cast<uint32_t>(offsets[byTag[slot]]));
        font.put32(at + 12, static_cast<uint32_t>(t.data.size()));
    }
    // The head's own checksum counts the adjustment as zero; the whole
    // file's checksum comes out as the agreed number once it is set.
    font.put32(headAt + 8, 0xB1B0AFBAu - checksum(font.data));
    return font.data;
}
