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
    if (!loadReplay(options.replayPath, replay, error, path)) {
        reportError("%s", error.c_str());
        return 2;
    }
    Playback playback(replay);
    Game game = playback.start();
    Frontend front;
    if (!front.open(options) || !loadAssets())
        return 1;
    bool stop = false, held = false, warned = false;
    int speed = options.speed;
    while (!stop && !playback.done(game)) {
        game.fps.start();
        const Frontend::Viewer viewer = front.viewerInput();
        stop = viewer.stop;
        held = held != (viewer.pauses % 2 == 1);
        if (viewer.speed)
            speed = viewer.speed;
        for (int i = 0; i < speed && !held && !playback.done(game); ++i) {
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
        // What is playing, in the corner the sound notice leaves free. The
        // font's text is Latin-1, where 0xd7 is the times sign.
        const std::string label = held ? "REPLAY PAUSED" : speed > 1 ? "REPLAY \xd7" + std::to_string(speed) : "REPLAY";
        drawCornerNotice(label.c_str(), game, true);
        front.drawNotice(game);
        if (flipScreen(screen) == -1) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            return 1;
        }
        waitOutFrame(game.fps);
    }
    // What the viewer saw, in one line: the whole run as recorded, or as far as they watched.
    if (!warned)
        std::printf(playback.done(game) ? "watched %s: played as recorded to its end, %d passes\n"
                                        : "watched %s: stopped at pass %d, as recorded so far\n",
                    path.c_str(), game.frameCount);
    front.close();
    releaseAssets();
    return warned ? 1 : 0;
}
