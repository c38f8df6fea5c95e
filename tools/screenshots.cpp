// Takes the README's screenshots from the game's own frames: it runs the real
// passes of the loop on SDL's dummy drivers, presses keys as a player would,
// and saves the screen after chosen passes.
//     screenshots <folder>
#include "app/Scoreboard.h"
#include "app/TitleKeys.h"
#include "core/WholeFile.h"
#include "game/Events.h"
#include "replay/Run.h"
#include "window/Keyboard.h"
#include "window/Media.h"
#include "window/Screens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

bool saveScreen(const std::string& path)
{
    static unsigned char rgb[screenWidth * screenHeight * 3];
    SDL_LockSurface(screen);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            Uint32 pixel;
            std::memcpy(&pixel, static_cast<const Uint8*>(screen->pixels) + y * screen->pitch + 4 * x, 4);
            unsigned char* out = rgb + 3 * (y * screenWidth + x);
            SDL_GetRGB(pixel, screen->format, &out[0], &out[1], &out[2]);
        }
    SDL_UnlockSurface(screen);
    std::string png;
    auto add = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<char*>(data), size);
    };
    // Whole or not at all: a shot that cannot be written leaves the one before it.
    const bool saved = stbi_write_png_to_func(add, &png, screenWidth, screenHeight, 3, rgb, screenWidth * 3) != 0 &&
                       writeWholeFile(path, png);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
    return saved;
}

// What the program draws over the game's screens, as it does for a player
// with no records yet: the scoreboard, which shows the mission's time under
// the closing words, kept by the run's tally.
struct Program {
    Scoreboard scores;

    void draw(const Run& run) { scores.draw(run.game, run.tally); }
};

// The next pass's input, from the keys the tool has queued.
PassInput queuedInput()
{
    SDL_Event event;
    return pollInput(defaultKeyMap(), event);
}

// Passes played and drawn as the game plays them.
void play(Run& run, int passes)
{
    for (int i = 0; i < passes; ++i) {
        playSounds(run.advance(queuedInput()).sounds);
        drawScreens(run.game);
        flipScreen(screen);
    }
}

// Plays on without drawing, the ship idling, until every kind of alien is on
// the playfield with a few balls about; a lost ship starts again.
void playUntilBusy(Run& run)
{
    Game& game = run.game;
    for (int pass = 0; pass < 200000; ++pass) {
        if (!game.started) {
            pushKeyEvent(SDLK_RETURN);
            game.player.collected = 80;
        }
        int balls = 0;
        for (const Ball& b : game.ball)
            balls += b.isAlive();
        const bool onScreen = game.missileshot.isAlive() && game.missileshot.getY() < 700 &&
                              game.dball.isAlive() && game.destroyer.isAlive() && game.destroyer.getX() > 40 &&
                              game.destroyer.getY() > 40 && game.destroyer.getX() < 760 && game.destroyer.getY() < 700;
        if (onScreen && balls >= 4 && !game.player.isDead())
            return;
        run.advance(queuedInput());
    }
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!initSystems() || !loadAssets())
        return 1;
    Run run(7);
    Game& game = run.game;

    Program program;
    program.scores.open(RecordBook(), "");
    bool ok = true;
    play(run, 40);
    // The title as the program shows it, with its line of keys to the other screens.
    program.draw(run);
    drawTitleKeys(game, false);
    ok &= saveScreen(folder + "/title.png");

    // A mission well under way, the charge far along, with every alien about.
    playUntilBusy(run);
    play(run, 2);
    ok &= saveScreen(folder + "/playfield.png");

    pushKeyEvent(SDLK_p);
    play(run, 30);
    ok &= saveScreen(folder + "/pause.png");

    pushKeyEvent(SDLK_p);
    game.player.collected = fullCharge;
    play(run, 60);
    ok &= saveScreen(folder + "/ending-beam.png");
    // The closing words with the mission's time and, as the first, a new best.
    play(run, 250);
    program.draw(run);
    ok &= saveScreen(folder + "/ending.png");

    releaseAssets();
    return ok ? 0 : 1;
}
