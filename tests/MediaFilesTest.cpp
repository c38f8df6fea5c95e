#include "Process.h"
#include "Support.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstring>

namespace {

const char* const pictures[] = {"images/sprtsheet.png", "images/background.png", "images/gui.png",
                                "images/titlescreen.png", "images/earth.png"};
const char* const sounds[] = {"sounds/powerup.wav", "sounds/collect.wav", "sounds/bump.wav",
                              "sounds/explosion.wav", "sounds/hit.wav", "sounds/laser.wav",
                              "sounds/earthexploding.wav"};

// The committed media are what the generator makes now, pixel for pixel and sample for sample.
TEST(MediaFiles, CommittedFilesDecodeToWhatTheGeneratorMakes)
{
    TempDir fresh;
    Process generator = Process::start({ZOZEROZ_MAKEMEDIA, fresh.path()}, sourceRoot);
    ASSERT_EQ(0, generator.waitFor(120000));

    for (const char* name : pictures) {
        SDL_Surface* committed = IMG_Load((std::string(sourceRoot) + "/" + name).c_str());
        SDL_Surface* made = IMG_Load((fresh.path() + "/" + name).c_str());
        ASSERT_NE(nullptr, committed) << name;
        ASSERT_NE(nullptr, made) << name;
        ASSERT_EQ(committed->w, made->w) << name;
        ASSERT_EQ(committed->h, made->h) << name;
        EXPECT_EQ(0, differingPixels(committed, made)) << name;
        SDL_FreeSurface(committed);
        SDL_FreeSurface(made);
    }
    for (const char* name : sounds) {
        Mix_Chunk* committed = Mix_LoadWAV((std::string(sourceRoot) + "/" + name).c_str());
        Mix_Chunk* made = Mix_LoadWAV((fresh.path() + "/" + name).c_str());
        ASSERT_NE(nullptr, committed) << name;
        ASSERT_NE(nullptr, made) << name;
        ASSERT_EQ(committed->alen, made->alen) << name;
        EXPECT_EQ(0, std::memcmp(committed->abuf, made->abuf, made->alen)) << name;
        Mix_FreeChunk(committed);
        Mix_FreeChunk(made);
    }
}

TEST(MediaFiles, PicturesHaveTheSizesTheGameDrawsThemAt)
{
    struct Size {
        SDL_Surface* picture;
        const char* name;
        int minWidth, minHeight;
    };
    // The sheet holds the ship's explosion cells up to x 858 and the beam down to y 186.
    const Size sizes[] = {{sprites, "sprite sheet", 858, 186}, {background, "backdrop", 1680, 1680},
                          {gui, "HUD frame", 840, 840},        {titlescreen, "title", 840, 840},
                          {earth, "earth", 100, 100}};
    for (const Size& s : sizes) {
        ASSERT_NE(nullptr, s.picture) << s.name;
        EXPECT_GE(s.picture->w, s.minWidth) << s.name;
        EXPECT_GE(s.picture->h, s.minHeight) << s.name;
    }
}

}
