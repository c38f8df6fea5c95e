#include "Process.h"
#include "Support.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {


// How far another C library's sin, exp or pow may move a generated pixel or
// sample: the last bits of a double, which rounding to 8 or 16 bits seldom
// shows, and then by one step. A changed picture or sound moves much further.
const int pixelTolerance = 2;
const int sampleTolerance = 8;

// Pixels that break the tolerance: a channel further off, or the colour key
// anywhere but exactly where it was.
int pixelsBeyondTolerance(SDL_Surface* committed, SDL_Surface* made)
{
    const Rgb cyan = {0, 255, 255};
    int beyond = 0;
    for (int y = 0; y < committed->h; ++y)
        for (int x = 0; x < committed->w; ++x) {
            const Rgb a = pixelAt(committed, x, y), b = pixelAt(made, x, y);
            const bool keyMoved = (a == cyan) != (b == cyan);
            beyond += keyMoved || std::abs(a.r - b.r) > pixelTolerance || std::abs(a.g - b.g) > pixelTolerance ||
                      std::abs(a.b - b.b) > pixelTolerance;
        }
    return beyond;
}

// 16-bit samples further apart than the tolerance.
int samplesBeyondTolerance(const Mix_Chunk* committed, const Mix_Chunk* made)
{
    int beyond = 0;
    for (Uint32 i = 0; i + 1 < committed->alen; i += 2) {
        Sint16 a, b;
        std::memcpy(&a, committed->abuf + i, 2);
        std::memcpy(&b, made->abuf + i, 2);
        beyond += std::abs(a - b) > sampleTolerance;
    }
    return beyond;
}

// Whether the two files hold the same bytes.
bool sameBytes(const std::string& a, const std::string& b)
{
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    const std::string x((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    const std::string y((std::istreambuf_iterator<char>(second)), std::istreambuf_iterator<char>());
    return !x.empty() && x == y;
}

// The committed media are what the generator makes now, to within what another
// C library's last bits can change.
TEST(MediaFiles, CommittedFilesDecodeToWhatTheGeneratorMakes)
{
    TempDir fresh;
    Process generator = Process::start({ZOZEROZ_MAKEMEDIA, fresh.path()}, sourceRoot);
    ASSERT_EQ(0, generator.waitFor(120000));

    for (const PictureFile& picture : pictureFiles) {
        const char* name = picture.path;
        SDL_Surface* committed = IMG_Load((std::string(sourceRoot) + "/" + name).c_str());
        SDL_Surface* made = IMG_Load((fresh.path() + "/" + name).c_str());
        ASSERT_NE(nullptr, committed) << name;
        ASSERT_NE(nullptr, made) << name;
        ASSERT_EQ(committed->w, made->w) << name;
        ASSERT_EQ(committed->h, made->h) << name;
        EXPECT_EQ(0, pixelsBeyondTolerance(committed, made)) << name;
        SDL_FreeSurface(committed);
        SDL_FreeSurface(made);
    }
    for (const SoundFile& sound : soundFiles) {
        const char* name = sound.path;
        Mix_Chunk* committed = Mix_LoadWAV((std::string(sourceRoot) + "/" + name).c_str());
        Mix_Chunk* made = Mix_LoadWAV((fresh.path() + "/" + name).c_str());
        ASSERT_NE(nullptr, committed) << name;
        ASSERT_NE(nullptr, made) << name;
        ASSERT_EQ(committed->alen, made->alen) << name;
        EXPECT_EQ(0, samplesBeyondTolerance(committed, made)) << name;
        Mix_FreeChunk(committed);
        Mix_FreeChunk(made);
    }
    // The font is written from whole font units alone: the very same bytes.
    EXPECT_TRUE(sameBytes(std::string(sourceRoot) + "/" + fontFile, fresh.path() + "/" + fontFile)) << fontFile;
}

// The tolerance still sees a changed picture: one pixel three steps off, or
// one keyed pixel made opaque.
TEST(MediaFiles, TheToleranceStillSeesOneChangedPixel)
{
    SDL_Surface* committed = IMG_Load((std::string(sourceRoot) + "/images/earth.png").c_str());
    ASSERT_NE(nullptr, committed);
    SDL_Surface* changed = SDL_ConvertSurface(committed, committed->format, SDL_SWSURFACE);
    const Rgb corner = pixelAt(committed, 0, 0);
    ASSERT_EQ((Rgb{0, 255, 255}), corner) << "the earth's corner is keyed";
    auto paint = [&](int x, int y, Rgb c) {
        SDL_Rect dot = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
        SDL_FillRect(changed, &dot, SDL_MapRGB(changed->format, c.r, c.g, c.b));
    };
    const Rgb middle = pixelAt(committed, 50, 50);
    paint(50, 50, Rgb{static_cast<Uint8>(middle.r > 127 ? middle.r - 2 : middle.r + 2), middle.g, middle.b});
    EXPECT_EQ(0, pixelsBeyondTolerance(committed, changed)) << "two steps are within the tolerance";
    paint(50, 50, Rgb{static_cast<Uint8>(middle.r > 127 ? middle.r - 3 : middle.r + 3), middle.g, middle.b});
    EXPECT_EQ(1, pixelsBeyondTolerance(committed, changed));
    paint(50, 50, middle);
    paint(0, 0, Rgb{0, 254, 255});
    EXPECT_EQ(1, pixelsBeyondTolerance(committed, changed)) << "the key moved";
    SDL_FreeSurface(changed);
    SDL_FreeSurface(committed);
}

TEST(MediaFiles, PicturesHaveTheSizesTheGameDrawsThemAt)
{
    struct Size {
        SDL_Surface* picture;
        const char* name;
        int minWidth, minHeight;
    };
    // The sheet holds the ship's explosion cells up to x 858 and the beam down to y 186.
    const Size sizes[] = {{sprites, "sprite sheet", spriteSheetWidth, spriteSheetHeight}, {background, "backdrop", 1680, 1680},
                          {gui, "HUD frame", 840, 840},        {titlescreen, "title", 840, 840},
                          {earth, "earth", 100, 100}};
    for (const Size& s : sizes) {
        ASSERT_NE(nullptr, s.picture) << s.name;
        EXPECT_GE(s.picture->w, s.minWidth) << s.name;
        EXPECT_GE(s.picture->h, s.minHeight) << s.name;
    }
}

}
