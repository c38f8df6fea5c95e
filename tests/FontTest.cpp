#include "Support.h"

#include "core/WholeFile.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::string committedFont()
{
    std::string bytes;
    std::FILE* in = std::fopen((std::string(sourceRoot) + "/" + fontFile).c_str(), "rb");
    if (in) {
        readWholeFile(in, 1 << 20, bytes);
        std::fclose(in);
    }
    return bytes;
}

Uint32 bigEndian(const std::string& bytes, size_t at)
{
    Uint32 word = 0;
    for (size_t i = 0; i < 4; ++i)
        word = (word << 8) | static_cast<unsigned char>(bytes[at + i]);
    return word;
}

// What TrueType adds a table up to: its big-endian 32-bit words, the last
// one padded with zeros.
Uint32 checksum(std::string bytes)
{
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    Uint32 sum = 0;
    for (size_t at = 0; at < bytes.size(); at += 4)
        sum += bigEndian(bytes, at);
    return sum;
}

// The game's font is its own, written by its media generator: every table a
// browser's font checker asks for is there, where the directory says, and
// adds up to its checksum, and the whole file adds up to the number every
// TrueType font adds up to once its head sets its adjustment.
TEST(Font, ItsTablesAndTheWholeFileAddUpToTheirChecksums)
{
    const std::string bytes = committedFont();
    ASSERT_GE(bytes.size(), 12u);
    const int count = (static_cast<unsigned char>(bytes[4]) << 8) | static_cast<unsigned char>(bytes[5]);
    ASSERT_GE(bytes.size(), 12u + 16u * count);
    std::set<std::string> tags;
    std::string before;
    for (int i = 0; i < count; ++i) {
        const size_t entry = 12 + 16 * i;
        const std::string tag = bytes.substr(entry, 4);
        const Uint32 sum = bigEndian(bytes, entry + 4), at = bigEndian(bytes, entry + 8), length = bigEndian(bytes, entry + 12);
        ASSERT_LE(size_t(at) + length, bytes.size()) << tag;
        EXPECT_EQ(0u, at % 4) << tag << " starts on a 4-byte boundary";
        EXPECT_LT(before, tag) << "the directory lists its tables by tag";
        before = tag;
        tags.insert(tag);
        std::string table = bytes.substr(at, length);
        // The head's own checksum counts its adjustment as zero.
        if (tag == "head")
            std::memset(&table[8], 0, 4);
        EXPECT_EQ(sum, checksum(table)) << tag;
    }
    for (const char* needed : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"})
        EXPECT_EQ(1u, tags.count(needed)) << needed;
    EXPECT_EQ(0xB1B0AFBAu, checksum(bytes));
}

// Every character a screen can write has a glyph of its own: the letters,
// figures and signs of the texts and of every key's name the options show,
// and the times sign of a replay's speed and the window's scale.
TEST(Font, EveryCharacterTheScreensWriteHasAGlyph)
{
    std::vector<Uint16> written;
    for (Uint16 c = 0x20; c < 0x7f; ++c)
        written.push_back(c);
    const Uint16 beyondAscii[] = {0xd7};
    written.insert(written.end(), std::begin(beyondAscii), std::end(beyondAscii));
    std::string missing;
    for (Uint16 c : written)
        if (!TTF_GlyphIsProvided(font, c))
            missing += (missing.empty() ? "" : " ") + std::to_string(c);
    EXPECT_EQ("", missing) << "Latin-1 codes without a glyph";
}

// The face has capitals only: "game paused" is written in small letters,
// and reads the same as the texts in capitals beside it.
TEST(Font, SmallLettersDrawTheCapitals)
{
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* small = TTF_RenderText_Solid(font, "abcdefghijklmnopqrstuvwxyz game paused", white);
    SDL_Surface* capitals = TTF_RenderText_Solid(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ GAME PAUSED", white);
    ASSERT_NE(nullptr, small);
    ASSERT_NE(nullptr, capitals);
    ASSERT_EQ(capitals->w, small->w);
    ASSERT_EQ(capitals->h, small->h);
    int differing = 0;
    for (int y = 0; y < small->h; ++y)
        differing += std::memcmp(static_cast<Uint8*>(small->pixels) + y * small->pitch,
                                 static_cast<Uint8*>(capitals->pixels) + y * capitals->pitch, small->w) != 0;
    EXPECT_EQ(0, differing) << "rows that differ";
    SDL_FreeSurface(small);
    SDL_FreeSurface(capitals);
}

// The capitals and figures stand on one baseline and reach one height, so
// that every line's letters take the same rows of its box wherever the
// game writes it; only the Q's tail reaches below.
TEST(Font, CapitalsAndFiguresStandOnTheBaselineAndReachOneHeight)
{
    int top = -1;
    ASSERT_EQ(0, TTF_GlyphMetrics(font, 'H', nullptr, nullptr, nullptr, &top, nullptr));
    for (const char* c = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789"; *c; ++c) {
        int minY = 0, maxY = 0;
        ASSERT_EQ(0, TTF_GlyphMetrics(font, static_cast<Uint16>(*c), nullptr, nullptr, &minY, &maxY, nullptr)) << *c;
        EXPECT_EQ(0, minY) << *c;
        EXPECT_EQ(top, maxY) << *c;
    }
    int minY = 0, maxY = 0;
    ASSERT_EQ(0, TTF_GlyphMetrics(font, 'Q', nullptr, nullptr, &minY, &maxY, nullptr));
    EXPECT_LT(minY, 0);
    EXPECT_EQ(top, maxY);
}

}
