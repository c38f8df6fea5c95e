#include "app/Play.h"

#include "app/Frontend.h"
#include "app/Scoreboard.h"
#include "core/Media.h"
#include "core/Report.h"
#include "game/Autopilot.h"
#include "game/Game.h"
#include "game/Screens.h"
#include "replay/Daily.h"
#include "replay/Recorder.h"

#include <ctime>

namespace {

// The game being played, for the page to read.
const Game* played = nullptr;

// A pass of the demo: the autopilot plays, and the viewer's keys only end it
// (the quit key or the window's close, which is what the pass then takes) or
// are the frontend's own.
PassInput demoInput(Autopilot& pilot, const Game& game, Frontend& front)
{
    const Frontend::Viewer viewer = front.viewerInput();
    if (viewer.stop)
        return viewer.closed ? eventInput(PassEvent::close, ShipKeys{}) : keyInput(Action::quit, true, ShipKeys{});
    return pilot.play(game);
}

}

int playGame(const Options& options)
{
    const bool demo = options.mode == Options::Demo;
    const std::time_t began = std::time(nullptr);
    RunFacts facts;
    facts.played = utcMoment(began);
    facts.daily = options.daily ? utcDay(began) : "";
    facts.autopilot = demo;
    const std::string folder = replayFolder();
    Scoreboard scores;
    scores.open(folder, facts.daily);

    const unsigned seed = options.daily    ? dailySeed(facts.daily)
                          : options.seeded ? options.seed
                                           : static_cast<unsigned>(began);
    Game game(seed);
    Frontend front;
    if (!front.open(options))
        return 1;
    if (!loadAssets())
        return 1;
    giveFirstRock(game);

    // The run goes to disk as it is played: to a file of its own in the
    // replay folder, and to the file --record names, each on its own.
    Recorder recorder;
    recorder.begin(seed, facts);
    RunFile noFile;
    const bool kept = !folder.empty();
    if (kept)
        recorder.writeTo(folder + "/" + runFileName(began));
    const int recordIndex = kept ? 1 : 0;
    if (!options.recordFile.empty())
        recorder.writeTo(options.recordPath, options.recordFile);

    Autopilot pilot;
    PassInput input = {};
    RunEnding how = RunEnding::Escape;
    played = &game;
    while (!game.quit) {
        game.fps.start();
        const int pass = game.frameCount;
        input = demo ? demoInput(pilot, game, front) : front.input(game);
        applyInput(game, input);
        stepGame(game);
        drawScreens(game);
        scores.draw(game, recorder.tally);
        if (demo)
            drawCornerNotice("DEMO", game, true);
        front.drawNotice(game);
        if (!showFrame(game)) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            how = RunEnding::Failed;
            break;
        }
        recorder.afterPass(game, pass, input);
        waitOutFrame(game.fps);
    }
    played = nullptr;
    if (how != RunEnding::Failed)
        how = endingOf(input);
    recorder.finish(how);
    keepRun(folder, kept ? recorder.file(0) : noFile, recorder, demo);
    int status = how == RunEnding::Failed ? 1 : 0;
    if (!options.recordFile.empty() && !recorder.file(recordIndex).whole()) {
        reportError("the replay of this run could not be written to %s", options.recordFile.c_str());
        status = 1;
    }
    if (how == RunEnding::Failed)
        return status;
    front.close();
    releaseAssets();
    return status;
}

const Game* gameInPlay()
{
    return played;
}
