#include "Support.h"

#include "window/SpriteMap.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const Rgb cyan = {0, 255, 255};

// A rectangle of the sprite sheet that the game cuts out and draws.
struct Region {
    std::string name;
    int x, y, w, h;

    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The sprite map, as the game's drawing code cuts it.
std::vector<Region> spriteMap()
{
    std::vector<Region> map;
    forEachSpriteRegion([&](const char* name, int number, SDL_Rect r) {
        map.push_back({number < 0 ? name : name + (" " + std::to_string(number)), r.x, r.y, r.w, r.h});
    });
    return map;
}

bool opaque(SDL_Surface* picture, int x, int y) { return pixelAt(picture, x, y) != cyan; }

// Nothing of the sheet is drawn that the game never cuts out: every opaque
// pixel lies in some region of the map.
TEST(MediaQuality, EveryOpaquePixelOfTheSheetLiesInARegion)
{
    ASSERT_NE(nullptr, sprites);
    const std::vector<Region> map = spriteMap();
    int strays = 0;
    for (int y = 0; y < sprites->h; ++y)
        for (int x = 0; x < sprites->w; ++x) {
            if (!opaque(sprites, x, y))
                continue;
            const bool inside =
                std::any_of(map.begin(), map.end(), [&](const Region& r) { return r.contains(x, y); });
            if (!inside && ++strays <= 5)
                ADD_FAILURE() << "opaque pixel outside every region at (" << x << ", " << y << ")";
        }
    EXPECT_EQ(0, strays);
}

// Every region holds a picture, down to the last wisp of the ship's
// explosion, and none bleeds over its edge: the ring of pixels just outside
// it is transparent or belongs to the region next door.
TEST(MediaQuality, EveryRegionHasAPictureThatStaysInsideIt)
{
    ASSERT_NE(nullptr, sprites);
    const std::vector<Region> map = spriteMap();
    for (const Region& r : map) {
        ASSERT_LE(r.x + r.w, sprites->w) << r.name;
        ASSERT_LE(r.y + r.h, sprites->h) << r.name;

        int drawn = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                drawn += opaque(sprites, x, y);
        EXPECT_GT(drawn, 0) << r.name << " is empty";

        int bleeding = 0;
        for (int y = r.y - 1; y <= r.y + r.h; ++y)
            for (int x = r.x - 1; x <= r.x + r.w; ++x) {
                if (r.contains(x, y) || x < 0 || y < 0 || x >= sprites->w || y >= sprites->h)
                    continue;
                if (!opaque(sprites, x, y))
                    continue;
                const bool neighbour = std::any_of(map.begin(), map.end(), [&](const Region& other) {
                    return &other != &r && other.contains(x, y);
                });
                bleeding += !neighbour;
            }
        EXPECT_EQ(0, bleeding) << r.name << " spills past its border";
    }
}

// Only pure cyan is transparent, so a colour one step from it would show as
// a cyan speck: no picture file may hold one.
TEST(MediaQuality, NoPictureHoldsAColourOneStepFromTheKey)
{
    for (const PictureFile& file : pictureFiles) {
        const char* name = file.path;
        SDL_Surface* picture = IMG_Load((std::string(sourceRoot) + "/" + name).c_str());
        ASSERT_NE(nullptr, picture) << name;
        int nearKey = 0;
        for (int y = 0; y < picture->h; ++y)
            for (int x = 0; x < picture->w; ++x) {
                const Rgb c = pixelAt(picture, x, y);
                if (c != cyan && c.r <= 1 && c.g >= 254 && c.b >= 254 && ++nearKey <= 3)
                    ADD_FAILURE() << name << ": " << c << " at (" << x << ", " << y << ")";
            }
        EXPECT_EQ(0, nearKey) << name;
        SDL_FreeSurface(picture);
    }
}

// The HUD frame lets the playfield show through above its panel and covers
// the screen's bottom rows, where the bars sit, with its panel.
TEST(MediaQuality, TheHudFrameIsOpenOverThePlayfieldAndSolidUnderTheBars)
{
    ASSERT_NE(nullptr, gui);
    struct Probe {
        int x, y;
        bool solid;
        const char* where;
    };
    const Probe probes[] = {{420, 420, false, "middle of the playfield"}, {418, 780, false, "inside the collector"},
                            {100, 700, false, "above the panel"},         {420, 803, true, "behind the health bar"},
                            {420, 814, true, "behind the energy bar"},    {600, 826, true, "behind the charge bar"},
                            {5, 835, true, "panel's corner"}};
    for (const Probe& p : probes)
        EXPECT_EQ(p.solid, opaque(gui, p.x, p.y)) << p.where;
}

// The desktop icons, one per menu size, square.
TEST(MediaQuality, TheDesktopIconsComeInEverySize)
{
    for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
        const std::string path = std::string(sourceRoot) + "/icons/zozeroz-" + std::to_string(size) + ".png";
        SDL_Surface* icon = IMG_Load(path.c_str());
        ASSERT_NE(nullptr, icon) << path;
        EXPECT_EQ(size, icon->w) << path;
        EXPECT_EQ(size, icon->h) << path;
        SDL_FreeSurface(icon);
    }
}

// A WAV file as written: its format fields and its 16-bit samples.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<Sint16> samples;
};

unsigned le(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    unsigned v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = (v << 8) | b[at + k];
    return v;
}

bool readWav(const std::string& path, Wav& wav)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t size = le(b, at + 4, 4), body = at + 8;
        if (body + size > b.size())
            return false;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wav.format = static_cast<int>(le(b, body, 2));
            wav.channels = static_cast<int>(le(b, body + 2, 2));
            wav.rate = static_cast<int>(le(b, body + 4, 4));
            wav.bits = static_cast<int>(le(b, body + 14, 2));
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            for (size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(static_cast<Sint16>(le(b, body + i, 2)));
            haveData = true;
        }
        at = body + size + (size & 1);
    }
    return haveFormat && haveData;
}

int loudest(const std::vector<Sint16>& s, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

// Every sound is at the mixer's own rate and depth in one channel, which the
// mixer doubles into both ears sample for sample, so nothing is resampled on
// loading; it fades in from and out to silence, so it never clicks; it keeps
// headroom below full scale, so it never clips; and the two sounds that
// accompany the ending's two-second beam and white-out last that long.
TEST(MediaQuality, SoundsAreInTheMixersRateInOneChannelAndStartAndEndQuietlyWithoutClipping)
{
    struct Sound {
        const char* file;
        Mix_Chunk* loaded;
        double minSeconds;
    };
    const Sound sounds[] = {{"powerup", powerup, 0},   {"collect", collect, 0},
                            {"bump", bump, 0},         {"explosion", explosion, 0},
                            {"hit", hit, 0},           {"laser", laser, 2.0},
                            {"earthexploding", earthexploding, 2.0}};
    const int rate = 22050, mixerChannels = 2;
    const size_t edge = rate * 5 / 1000;  // 5 ms of samples
    const int quiet = 32768 * 2 / 100, ceiling = 32768 * 8 / 10;

    for (const Sound& s : sounds) {
        const std::string path = std::string(sourceRoot) + "/sounds/" + s.file + ".wav";
        EXPECT_NE(nullptr, s.loaded) << s.file << " was not loaded by the game";
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(nullptr, chunk) << s.file;

        Wav wav;
        ASSERT_TRUE(readWav(path, wav)) << s.file;
        EXPECT_EQ(1, wav.format) << s.file << " is not plain PCM";
        EXPECT_EQ(rate, wav.rate) << s.file;
        EXPECT_EQ(16, wav.bits) << s.file;
        EXPECT_EQ(1, wav.channels) << s.file;
        ASSERT_EQ(wav.samples.size() * 2 * mixerChannels, chunk->alen) << s.file << " changed length on loading";
        for (size_t i = 0; i < wav.samples.size(); ++i) {
            Sint16 ears[2];
            std::memcpy(ears, chunk->abuf + i * 4, 4);
            if (ears[0] != wav.samples[i] || ears[1] != wav.samples[i]) {
                ADD_FAILURE() << s.file << " is not played as written at sample " << i;
                break;
            }
        }
        Mix_FreeChunk(chunk);

        const size_t n = wav.samples.size();
        ASSERT_GT(n, 2 * edge) << s.file;
        EXPECT_LT(loudest(wav.samples, 0, edge), quiet) << s.file << " starts with a click";
        EXPECT_LT(loudest(wav.samples, n - edge, n), quiet) << s.file << " ends with a click";
        const int peak = loudest(wav.samples, 0, n);
        EXPECT_LE(peak, ceiling) << s.file << " is too loud";
        EXPECT_GT(peak, quiet) << s.file << " is silent";
        EXPECT_GE(double(n) / rate, s.minSeconds) << s.file << " is too short";
    }
}

}
