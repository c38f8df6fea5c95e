#include "app/Watch.h"

#include "app/Frontend.h"
#include "core/Media.h"
#include "core/Report.h"
#include "game/Screens.h"
#include "replay/Playback.h"

namespace {

// The viewer's own keys while a replay plays: Escape or a close stops it, P
// pauses it, the frontend's keys do their work; every other event is left alone.
void takeViewerInput(Frontend& front, bool& stop, bool& held)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (front.takeKey(e))
            continue;
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
            stop = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_p)
            held = !held;
    }
}

}

int watchReplay(const Options& options)
{
    Replay replay;
    std::string error;
    const std::string& path = options.replayFile;
    if (!loadReplay(path, replay, error)) {
        reportError("%s", error.c_str());
        return 2;
    }
    Game game;
    Playback playback(replay);
    playback.start(game);
    Frontend front;
    if (!front.open(options) || !loadAssets())
        return 1;
    bool stop = false, held = false, warned = false;
    while (!stop && !playback.done(game)) {
        game.fps.start();
        takeViewerInput(front, stop, held);
        for (int i = 0; i < options.speed && !held && !playback.done(game); ++i) {
            applyInput(game, playback.input(game));
            stepGame(game);
            drawScreens(game);
            game.frameCount += 1;
            std::string difference;
            if (!playback.matches(game, difference) && !warned) {
                reportWarning("%s: %s; what follows is not the recorded run", path.c_str(), difference.c_str());
                warned = true;
            }
        }
        front.drawNotice(game);
        if (flipScreen(screen) == -1) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            return 1;
        }
        waitOutFrame(game.fps);
    }
    front.close();
    releaseAssets();
    return 0;
}
