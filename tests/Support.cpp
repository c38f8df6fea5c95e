/*
 * Gives the tests their shared tools: reading and comparing surfaces, playing whole passes,
 * building media folders and recording won runs. A drawn pass goes from input through the game's
 * rules to sounds, frame and flip, while wonRun advances a run without drawing. The screen, SDL's
 * event queue and the working directory belong to the whole process, so the helpers that disturb
 * the last two put them back in order for the next test.
 */
#include "Support.h"

#include "game/Autopilot.h"
#include "replay/Recorder.h"
#include "replay/Run.h"
#include "window/Keyboard.h"
#include "window/Screens.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace fs = std::filesystem;

const char* const sourceRoot = ZOZEROZ_SOURCE_DIR;

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    // A Uint8 would print as a character, hence the casts.
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

Rgb pixelAt(SDL_Surface* surface, int x, int y)
{
    // Some surfaces have valid pixels only while locked. Rows are pitch bytes apart, which can be
    // more than width times pixel size.
    SDL_LockSurface(surface);
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const int bytes = surface->format->BytesPerPixel;
    Uint32 value = 0;
    if (bytes == 4)
        std::memcpy(&value, row + 4 * x, 4);
    else if (bytes == 3)
        value = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    else if (bytes == 2)
        value = row[2 * x] | (row[2 * x + 1] << 8);
    else
        value = row[x];  // an index into the picture's palette
    SDL_UnlockSurface(surface);
    Rgb c;
    // Turns masks or a palette index into 8-bit channels, which makes colours from surfaces of
    // different depths comparable.
    SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
    return c;
}

SDL_Surface* newScreenSurface()
{
    SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 32, 0, 0, 0, 0);
    // Conversion makes a second surface, so the raw one is freed here and the caller frees the
    // result. The display must already be set up.
    SDL_Surface* converted = SDL_DisplayFormat(raw);
    SDL_FreeSurface(raw);
    return converted;
}

int differingPixels(SDL_Surface* a, SDL_Surface* b)
{
    // The loops follow a's size, so b must not be smaller.
    int count = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y))
                ++count;
    return count;
}

int heard(const Cues& cues, Cue cue)
{
    int count = 0;
    for (int i = 0; i < cues.count; ++i)
        count += cues.cue[i] == cue;
    return count;
}

void drainEvents()
{
    SDL_Event e;
    SDL_PumpEvents();
    while (SDL_PollEvent(&e)) {
    }
}

void GameTest::SetUp()
{
    // An event left in the queue would count as input to this test's first pass.
    drainEvents();
    giveFirstRock(game);
}

void GameTest::TearDown()
{
    drainEvents();
}

bool runPass(Game& game, const PassInput& input)
{
    playSounds(playPass(game, input).sounds);
    drawScreens(game);
    return flipScreen(screen) != -1;
}

bool runPass(Game& game)
{
    SDL_Event event;
    return runPass(game, pollInput(defaultKeyMap(), event));
}

void GameTest::runPasses(int n)
{
    // A failed ASSERT leaves only this function; the caller carries on with the test marked as
    // failed.
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(runPass(game));
}

void GameTest::startMission()
{
    pushKeyEvent(SDLK_RETURN);
    runPasses(1);
    ASSERT_TRUE(game.started);
}

TempDir::TempDir()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/zozeroz-test-XXXXXX";
    dir = mkdtemp(pattern);
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

void TempDir::copyMedia(const std::string& leaveOut)
{
    const fs::path root(sourceRoot);
    fs::create_directories(fs::path(dir) / "images");
    fs::create_directories(fs::path(dir) / "sounds");
    for (const char* folder : {"images", "sounds"})
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            // Names are relative to the root, folder included, and leaveOut must be written the
            // same way. copy_file refuses to overwrite, so a folder can be filled only once.
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            if (name != leaveOut)
                fs::copy_file(entry.path(), fs::path(dir) / name);
        }
    if (leaveOut != fontFile)
        fs::copy_file(root / fontFile, fs::path(dir) / fontFile);
}

void reloadMediaFrom(const std::string& dir)
{
    releaseAssets();
    ASSERT_EQ(0, chdir(dir.c_str()));
    ASSERT_TRUE(initSystems());
    // The result is not asserted, so a folder with a file left out can be tried too, and the
    // working directory is still restored.
    loadAssets();
    ASSERT_EQ(0, chdir(sourceRoot));
}

std::string wonRun(unsigned seed, const RunFacts& facts, int wait)
{
    const bool autopilotsOwn = wait == 0;
    // Each try starts a new recording on the same seed. With wait 30, passes 0 to 29 get empty
    // input and the pilot plays from 30; if that run is not won, the next try waits 31.
    for (;; ++wait) {
        Recording kept(seed, facts);
        const Game& game = kept.game();
        Autopilot pilot;
        // After the win the run goes on to a multiple of 400 passes: won at 5130, it stops at
        // 5200. The cap ends a run that never wins.
        while ((!game.missionComplete || game.frameCount % 400 != 0) && game.frameCount < 100000)
            kept.run.advance(game.frameCount < wait ? PassInput{} : pilot.play(game));
        // With no wait the first run is returned, won or not.
        if (!game.missionComplete && !autopilotsOwn)
            continue;
        return kept.finishWithEscape();
    }
}

std::string withCrLf(const std::string& text)
{
    std::string copy;
    for (char c : text) {
        if (c == '\n')
            copy += '\r';
        copy += c;
    }
    return copy;
}

BesideShip differingBesideShip(SDL_Surface* a, SDL_Surface* b, const Player& ship, int rowsBelow)
{
    BesideShip seen;
    const int left = static_cast<int>(ship.x), top = static_cast<int>(ship.y);
    for (int y = 0; y < rowsBelow; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            if ((x >= left && x < left + ship.width && y >= top && y < top + ship.height) ||
                pixelAt(a, x, y) == pixelAt(b, x, y))
                continue;
            // Above means the 2 * smallFontSize rows directly over the ship, less than 100 columns
            // from its middle.
            const bool above = y < top && y >= top - 2 * smallFontSize && std::abs(x - (left + ship.width / 2)) < 100;
            (above ? seen.above : seen.elsewhere) += 1;
        }
    return seen;
}
