/*
 * Tests how pictures, sounds and the font are loaded and drawn, and how the game plays on when
 * some of them fail. The loaded media are globals shared with the other tests, so a test that
 * reloads them from a temporary folder ends by reloading them from sourceRoot, in its body or in
 * TearDown. The usual path is to prepare a folder, capture stderr, call reloadMediaFrom, then
 * check the message and the handles. DamagedMedia goes further and plays through the screens with
 * handles left null.
 */
#include "Support.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A 3 × 1 picture: pure cyan, a cyan one step off, and red.
std::string writeKeyTestPicture(const TempDir& dir)
{
    // The alpha mask is 0, so the picture has no alpha channel and only a pixel's colour can make
    // it transparent once loaded. All three pixels lie in one row, which is why they can be
    // written without regard to the pitch.
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    Uint32* pixels = static_cast<Uint32*>(picture->pixels);
    pixels[0] = SDL_MapRGB(picture->format, 0, 255, 255);
    pixels[1] = SDL_MapRGB(picture->format, 0, 254, 255);
    pixels[2] = SDL_MapRGB(picture->format, 255, 0, 0);
    const std::string path = dir.path() + "/key.bmp";
    SDL_SaveBMP(picture, path.c_str());
    SDL_FreeSurface(picture);
    return path;
}

TEST(Media, PureCyanIsTransparentAndTheCyanNextToItIsDrawn)
{
    TempDir dir;
    SDL_Surface* picture = loadImage(writeKeyTestPicture(dir).c_str());
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(screen->format->BitsPerPixel, picture->format->BitsPerPixel) << "in the display's format";

    SDL_Surface* target = newScreenSurface();
    // The fill is a colour the picture lacks, so a pixel left undrawn can be told from a drawn
    // one. Column n of the picture lands at x = 5 + n.
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 10, 20, 30));
    drawSurface(5, 7, picture, target);
    EXPECT_EQ((Rgb{10, 20, 30}), pixelAt(target, 5, 7));
    EXPECT_EQ((Rgb{0, 254, 255}), pixelAt(target, 6, 7));
    EXPECT_EQ((Rgb{255, 0, 0}), pixelAt(target, 7, 7));
    SDL_FreeSurface(target);
    SDL_FreeSurface(picture);
}

TEST(Media, DrawSurfaceDrawsTheWholeSourceOrOnlyItsClipAtThePosition)
{
    SDL_Surface* target = newScreenSurface();
    const Uint32 grey = SDL_MapRGB(target->format, 40, 40, 40);

    SDL_FillRect(target, nullptr, grey);
    drawSurface(100, 200, earth, target);
    EXPECT_EQ(pixelAt(earth, 50, 50), pixelAt(target, 150, 250));
    EXPECT_EQ((Rgb{40, 40, 40}), pixelAt(target, 99, 250));

    SDL_FillRect(target, nullptr, grey);
    // The clip's corner goes to (-5, 300). Earth's (50, 50) is 10 right of and 5 below that
    // corner, so it lands at (5, 305). The clip is 20 wide and 10 high, so x = 15 and y = 310 are
    // the first column and row outside it.
    SDL_Rect clip = {40, 45, 20, 10};
    drawSurface(-5, 300, earth, target, &clip);
    EXPECT_EQ(pixelAt(earth, 50, 50), pixelAt(target, 5, 305)) << "the clip's corner lands at (x, y)";
    EXPECT_EQ((Rgb{40, 40, 40}), pixelAt(target, 15, 305)) << "nothing right of the clip";
    EXPECT_EQ((Rgb{40, 40, 40}), pixelAt(target, 5, 310)) << "nothing below the clip";

    // A picture that failed to load is a null handle, and drawing it must simply return; nothing
    // is checked beyond that.
    drawSurface(0, 0, nullptr, target);
    SDL_FreeSurface(target);
}

// The folder the game was built from stood in for by another, for one test.
struct BuiltFrom {
    // Initialised before the constructor's body runs, so it holds the folder from before the
    // change. Only pointers are kept: the string passed in must outlive this object.
    const char* kept = mediaBuiltFrom;
    explicit BuiltFrom(const char* folder) { mediaBuiltFrom = folder; }
    ~BuiltFrom() { mediaBuiltFrom = kept; }
};

TEST(Media, AMissingOrDamagedFontFailsTheLoadWithNothingElseLoaded)
{
    // A font cut in half still opens in the font engine, and writes the
    // letters at its front; it is refused all the same. No other folder
    // holds one.
    const BuiltFrom nowhere(nullptr);
    for (bool cut : {false, true}) {
        TempDir dir;
        // The file named is the one left out of the copy; the cut font is then written in its
        // place.
        dir.copyMedia("UpheavalPro.ttf");
        if (cut) {
            std::ifstream whole(std::string(sourceRoot) + "/UpheavalPro.ttf", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
            // The stream is a temporary, closed at the end of this statement, so the bytes are in
            // the file before the reload reads it.
            std::ofstream(dir.path() + "/UpheavalPro.ttf", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        }
        reloadMediaFrom(dir.path());
        EXPECT_EQ(nullptr, font) << (cut ? "cut in half" : "missing");
        // The pictures and sounds are in the folder, yet stay unloaded: without a usable font the
        // load goes no further.
        EXPECT_EQ(nullptr, sprites);
        EXPECT_EQ(nullptr, explosion);
    }
    reloadMediaFrom(sourceRoot);
    EXPECT_NE(nullptr, font);
}

// How many of the twelve pictures and sounds are loaded.
int loadedMedia()
{
    // Filled anew on each call, so it sees the handles of the latest reload. The first five are
    // pictures, the other seven sounds.
    const void* handles[] = {sprites, background, gui, titlescreen, earth, powerup, collect,
                             bump, explosion, hit, laser, earthexploding};
    int loaded = 0;
    for (const void* handle : handles)
        loaded += handle != nullptr;
    return loaded;
}

// Where the media are read from when the working folder lacks the font: the
// folder the game was built from, whole; and with none, one line naming
// every place looked in.
TEST(Media, WithoutTheFontWhereItRunsTheGameReadsEveryFileFromWhereItWasBuiltOrSaysWhereItLooked)
{
    TempDir dir;
    dir.copyMedia("UpheavalPro.ttf");
    // With the sheet gone as well as the font, a loaded sheet shows that the whole set came from
    // the other folder, not the font alone.
    std::remove((dir.path() + "/images/sprtsheet.png").c_str());
    {
        const BuiltFrom sources(sourceRoot);
        testing::internal::CaptureStderr();
        reloadMediaFrom(dir.path());
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_NE(nullptr, font);
        EXPECT_NE(nullptr, sprites) << "the sprite sheet missing where it runs comes with the font";
        EXPECT_EQ(12, loadedMedia());
    }
    // Named, and declared before the BuiltFrom that points into it, so that it outlives it.
    // Nothing creates this folder.
    const std::string gone = dir.path() + "/gone";
    const BuiltFrom elsewhere(gone.c_str());
    testing::internal::CaptureStderr();
    reloadMediaFrom(dir.path());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, font);
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    // On Linux this link leads to the running program, here the test itself; canonical throws
    // where the link does not exist.
    const std::string beside = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    EXPECT_NE(std::string::npos, said.find("cannot find the font UpheavalPro.ttf: looked in the working folder " + dir.path() +
                                           ", beside the program in " + beside +
                                           ", and in the folder it was built from, " + gone + "; start the game from"))
        << said;
    reloadMediaFrom(sourceRoot);
    EXPECT_NE(nullptr, font);
}

// A game whose media folder lacks a file or holds a broken one.
class DamagedMedia : public GameTest {
protected:
    // Runs even when an ASSERT has left the test early, so damaged media do not reach the next
    // test.
    void TearDown() override
    {
        GameTest::TearDown();
        reloadMediaFrom(sourceRoot);
    }

    // Plays through the title, a mission with its pause, and the ending.
    void playThroughEveryScreen()
    {
        runPasses(3);
        startMission();
        runPasses(3);
        pushKeyEvent(SDLK_p);
        runPasses(2);
        pushKeyEvent(SDLK_p);
        // Sets the charge directly rather than collecting rocks, to bring on the ending.
        game.player.collected = fullCharge;
        runPasses(250);
        // Called directly so that the laser's handle, null in some of these tests, is sure to pass
        // through playSound.
        playSound(laser);
    }
};

TEST_F(DamagedMedia, AMissingOrUnreadablePictureOrSoundLeavesOnlyItselfOut)
{
    struct Case {
        const char* file;
        bool garbled;
        // A function rather than a stored pointer: each reload replaces the handles, so the value
        // must be read after it.
        const void* (*handle)();
    };
    const Case cases[] = {
        {"images/sprtsheet.png", false, [] { return static_cast<const void*>(sprites); }},
        {"images/background.png", true, [] { return static_cast<const void*>(background); }},
        {"images/earth.png", false, [] { return static_cast<const void*>(earth); }},
        {"images/titlescreen.png", true, [] { return static_cast<const void*>(titlescreen); }},
        {"images/gui.png", false, [] { return static_cast<const void*>(gui); }},
        {"sounds/laser.wav", false, [] { return static_cast<const void*>(laser); }},
        {"sounds/explosion.wav", true, [] { return static_cast<const void*>(explosion); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.copyMedia(c.garbled ? "" : c.file);
        if (c.garbled)
            std::ofstream(dir.path() + "/" + c.file, std::ios::trunc) << "not a picture or a sound";
        testing::internal::CaptureStderr();
        reloadMediaFrom(dir.path());
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(nullptr, font) << c.file;
        EXPECT_EQ(nullptr, c.handle()) << c.file;
        EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
        // The folder's first letter picks the word: images/earth.png is a "picture",
        // sounds/laser.wav a "sound".
        EXPECT_NE(std::string::npos, said.find(std::string("warning: cannot load the ") + (c.file[0] == 'i' ? "picture " : "sound ") + c.file))
            << said;
        EXPECT_EQ(11, loadedMedia()) << c.file;
        // A fresh game, so that no case starts from where the last one ended.
        game = Game(1);
        playThroughEveryScreen();
    }
}

TEST_F(DamagedMedia, WithoutASoundDeviceTheGameSaysSoAndPlaysEveryScreenInSilence)
{
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    testing::internal::CaptureStderr();
    reloadMediaFrom(sourceRoot);
    const std::string said = testing::internal::GetCapturedStderr();
    // Set back before the ASSERT below can leave the test, so that the reload in TearDown finds a
    // driver that exists.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(5, loadedMedia()) << "every picture, no sound";
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("no sound")) << said;
    game = Game(1);
    playThroughEveryScreen();
    // Into the top wall, which plays the bump.
    game.player.y = 1;
    // From y = 1 a step of -3 would reach -2; the wall must hold the ship at 0. The flags after it
    // put the game back into a running mission, since the play-through has already reached the
    // ending.
    game.player.yVel = -3;
    game.started = true;
    game.missionComplete = false;
    runPasses(2);
    EXPECT_EQ(0.0, game.player.y);
}

TEST(MediaFiles, CommittedFontFitsTheTitleAndKeepsTheCloseLinesApart)
{
    const char* lines[] = {"ZOZEROZ 1", "COLLECT ROCKS TO CHARGE LASER", "AVOID AND KILL ALIEN DEFENSES",
                           "USE UP/DOWN TO SPEED UP/ SLOW DOWN", "USE LEFT/RIGHT TO TURN",
                           "USE SPACE TO ENACT ENERGY", "FIELD THAT KILLS ALIENS", "PRESS P TO HALT VEZIZAD",
                           "PRESS ESCAPE TO ABORT VEZIZAD", "PRESS ENTER TO BEGIN", "GOOD LUCK",
                           "VEZIZAD SUCCESSFUL", "game paused"};
    for (const char* line : lines) {
        int w = 0, h = 0;
        ASSERT_EQ(0, TTF_SizeText(font, line, &w, &h));
        EXPECT_LE(w, 840) << line;
    }

    // Ink rows of the two lines set 30 pixels apart.
    auto inkRows = [](const char* text, int y, int& top, int& bottom) {
        // ASSERT_NE needs a function that returns nothing, so the rows come back through the
        // references.
        SDL_Color red = {255, 0, 0, 0};
        SDL_Surface* s = TTF_RenderText_Solid(font, text, red);
        ASSERT_NE(nullptr, s);
        top = -1;
        bottom = -1;
        // Solid text is an 8-bit picture in which 0 is the background, so any other value is ink.
        // Rows are pitch bytes apart, which may be more than the width.
        const Uint8* pixels = static_cast<const Uint8*>(s->pixels);
        for (int row = 0; row < s->h; ++row)
            for (int col = 0; col < s->w; ++col)
                if (pixels[row * s->pitch + col] != 0) {
                    // The first row with ink sets top once, while bottom moves on to the last; -1
                    // means no ink so far.
                    if (top < 0)
                        top = y + row;
                    bottom = y + row;
                }
        SDL_FreeSurface(s);
    };
    int top1, bottom1, top2, bottom2;
    inkRows("USE SPACE TO ENACT ENERGY", 245, top1, bottom1);
    inkRows("FIELD THAT KILLS ALIENS", 275, top2, bottom2);
    // If the first line's ink ends at row 270, the second's must start at 272 or lower down,
    // leaving 271 clear.
    EXPECT_LT(bottom1 + 1, top2) << "a clear row between the two lines";
}

}
