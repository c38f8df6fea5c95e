#include "app/Watch.h"

#include "app/Frontend.h"
#include "core/Media.h"
#include "core/Report.h"
#include "game/Screens.h"
#include "replay/Playback.h"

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
        const Frontend::Viewer viewer = front.viewerInput();
        stop = viewer.stop;
        held = held != (viewer.pauses % 2 == 1);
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
