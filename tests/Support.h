#pragma once

#include "window/Media.h"
#include "window/Keyboard.h"
#include "window/SpriteMap.h"
#include "game/Game.h"
#include "game/Events.h"
#include "replay/ReplayFile.h"
#include "replay/Recorder.h"
#include "replay/Run.h"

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

// How many times a pass's cues ask for this sound.
int heard(const Cues& cues, Cue cue);

// Empties SDL's event queue.
void drainEvents();

// A fresh game at the title screen with the real media loaded, as main builds
// it, on the C library's own first seed.
class GameTest : public ::testing::Test {
protected:
    Game game{1};

    void SetUp() override;
    void TearDown() override;

    // Runs n whole passes of the loop, as the game plays them: the input from
    // SDL's queue and the keyboard under the game's own keys, the pass, its
    // sounds, the frame drawn and shown.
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

// One pass as the game plays it, with this input: the pass, its sounds, the
// frame drawn and shown; false when the frame could not be shown.
bool runPass(Game& game, const PassInput& input);

// The same with the input taken from SDL's queue and the keyboard, under the
// game's own keys.
bool runPass(Game& game);

// Brings the game's systems and media up again from the given folder.
void reloadMediaFrom(const std::string& dir);

// A run kept as a replay as it is played, the way the game keeps one: the
// run with its recorder following it.
class Recording {
public:
    ::Run run;
    Recorder recorder;

    explicit Recording(unsigned seed, const RunFacts& facts = RunFacts()) : run(seed)
    {
        recorder.begin(seed, facts);
        run.recorder = &recorder;
    }
    // The run holds its recorder where it is: a recording stays where it is made.
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    const Game& game() const { return run.game; }

    // Ends the run with a last pass that takes Escape, and the replay with it.
    const std::string& finishWithEscape()
    {
        run.advance(keyInput(Action::quit, true, ShipKeys{}));
        recorder.finish(RunEnding::Escape, run.tally);
        return recorder.text();
    }
};

// A won mission's replay as the game keeps one: flown here by the autopilot
// from the title through a player's inputs, with the facts given, until the
// ending has shown a while, then Escape. A player's run holds back its Enter
// on the title for `wait` passes or more (the first wait from there that
// wins), which makes it a run of its own rather than the autopilot's (the
// rules' periodic steps follow the pass count); with no wait it is the
// autopilot's own run, Enter pressed at once as its demo does.
std::string wonRun(unsigned seed, const RunFacts& facts, int wait = 30);

// The pixels two frames differ at outside a ship's cell: those just above
// it, where its label goes, and those elsewhere above the row `rowsBelow`.
struct BesideShip {
    int above = 0;
    int elsewhere = 0;
};
BesideShip differingBesideShip(SDL_Surface* a, SDL_Surface* b, const Player& ship, int rowsBelow = screenHeight);

// A replay's text as a mail or a Windows editor may leave it: every line
// ending in CR LF.
std::string withCrLf(const std::string& text);
