#include "app/Play.h"

#include "core/Media.h"
#include "core/Report.h"
#include "game/Autopilot.h"
#include "app/Frontend.h"
#include "game/Game.h"
#include "replay/Recorder.h"
#include "game/Screens.h"

#include <cstdlib>
#include <ctime>

namespace {

// A pass's input from the keyboard and the pad, the frontend's own keys taken out.
PassInput playerInput(Frontend& front)
{
    PassInput input = pollInput();
    if (input.tookEvent && front.takeKey(input.event))
        input = PassInput{};
    return front.withPad(input);
}

// A pass of the demo: the autopilot plays, and the viewer's keys only end it
// (Escape or the window's close, which is what the pass then takes) or are
// the frontend's own.
PassInput demoInput(Autopilot& pilot, const Game& game, Frontend& front)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (front.takeKey(e))
            continue;
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
            PassInput input = {};
            input.tookEvent = true;
            input.event = e;
            return input;
        }
    }
    return pilot.play(game);
}

// Ends the run's replay and keeps it: as last.zzr, and where --record asked.
void keepReplay(Recorder& recorder, const Game& game, RunEnding how, const Options& options)
{
    recorder.finish(game, how);
    keepRun(recorder.text(), missionComplete);
    if (!options.recordFile.empty())
        saveReplay(recorder.text(), options.recordFile);
}

}

int playGame(const Options& options)
{
    const unsigned seed = options.seeded ? options.seed : static_cast<unsigned>(time(nullptr));
    srand(seed);
    Game game;
    Frontend front;
    if (!front.open(options))
        return 1;
    if (!loadAssets())
        return 1;
    giveFirstRock(game);
    Recorder recorder;
    recorder.begin(seed);
    Autopilot pilot;
    PassInput input = {};
    while (!game.quit) {
        game.fps.start();
        const int pass = game.frameCount;
        input = options.mode == Options::Demo ? demoInput(pilot, game, front) : playerInput(front);
        applyInput(game, input);
        stepGame(game);
        drawScreens(game);
        front.drawNotice(game);
        if (!showFrame(game)) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            keepReplay(recorder, game, RunEnding::Failed, options);
            return 1;
        }
        recorder.afterPass(game, pass, input);
        waitOutFrame(game.fps);
    }
    keepReplay(recorder, game, endingOf(input), options);
    front.close();
    releaseAssets();
    return 0;
}
