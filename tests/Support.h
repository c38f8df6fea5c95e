#pragma once

#include "core/Media.h"
#include "core/SpriteMap.h"
#include "game/Game.h"
#include "game/Events.h"
#include "replay/ReplayFile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

// The repository root, where the game's media live.
extern const char* const sourceRoot;

// An RGB colour read back from a surface, whatever its pixel layout.
struct Rgb {
    Uint8 r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

// The colour of one pixel of a surface of any depth, a palette picture's too.
Rgb pixelAt(SDL_Surface* surface, int x, int y);

// A screen-sized surface in the display's format, for building expected frames.
SDL_Surface* newScreenSurface();

// Counts the pixels at which two surfaces of the same size differ in colour.
int differingPixels(SDL_Surface* a, SDL_Surface* b);

// Empties SDL's event queue.
void drainEvents();

// A fresh game at the title screen with the real media loaded, as main builds
// it, on the C library's own first seed.
class GameTest : public ::testing::Test {
protected:
    Game game{1};

    void SetUp() override;
    void TearDown() override;

    // Runs n whole passes of the loop.
    void runPasses(int n);

    // Starts a mission with Enter and runs its first pass.
    void startMission();
};

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return dir; }
    // Copies the game's media from the repository, leaving out one file (or none).
    void copyMedia(const std::string& leaveOut = "");

private:
    std::string dir;
};

// Brings the game's systems and media up again from the given folder.
void reloadMediaFrom(const std::string& dir);

// A won mission's replay as the game keeps one: flown here by the autopilot
// from the title through a player's inputs, with the facts given, until the
// ending has shown a while, then Escape. A player's run holds back its Enter
// on the title for `wait` passes or more (the first wait from there that
// wins), which makes it a run of its own rather than the autopilot's (the
// rules' periodic steps follow the pass count); with no wait it is the
// autopilot's own run, Enter pressed at once as its demo does.
std::string wonRun(unsigned seed, const RunFacts& facts, int wait = 30);
