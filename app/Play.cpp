#include "app/Play.h"

#include "app/Ghost.h"
#include "app/OptionsScreen.h"
#include "app/RecordsScreen.h"
#include "app/Scoreboard.h"
#include "app/TitleKeys.h"
#include "app/WatchScreen.h"
#include "core/Clock.h"
#include "core/Media.h"
#include "core/Report.h"
#include "game/Autopilot.h"
#include "game/Screens.h"
#include "replay/Daily.h"
#include "replay/Recorder.h"
#include "replay/Records.h"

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

// The run's seed: the day's, the command line's, or else the clock's, never
// the same as the run before.
unsigned runSeed(Session& session, std::time_t began, const std::string& day)
{
    if (!day.empty())
        return dailySeed(day);
    if (session.options.seeded)
        return session.options.seed;
    unsigned seed = static_cast<unsigned>(began);
    if (session.clockSeed != 0 && seed <= session.clockSeed)
        seed = session.clockSeed + 1;
    session.clockSeed = seed;
    return seed;
}

// The screen a pass on the title asked for: a title's key, or the pad's Back.
Next askedOnTitle(const PassInput& input, const Game& game, const Frontend& front)
{
    if (front.padAskedForScreens())
        return Next::screens;
    if (input.tookEvent && game.event.type == SDL_KEYDOWN)
        return titleKeyScreen(game.event.key.keysym.sym, front.keys());
    return Next::title;
}

}

Next playRun(Session& session, bool demo)
{
    const std::time_t began = clockNow();
    RunFacts facts;
    facts.played = utcMoment(began);
    facts.daily = session.daily && !demo ? utcDay(began) : "";
    facts.autopilot = demo;
    const std::string& folder = session.folder;
    // The records as they stand before this run's own file is begun, read
    // anew for every run so that a new best shows at once.
    const RecordBook book = readRecords(folder);
    Scoreboard scores;
    scores.open(book, facts.daily);

    const unsigned seed = runSeed(session, began, facts.daily);
    Game game(seed);
    giveFirstRock(game);
    // The player's best run on this seed flies beside theirs.
    Ghost ghost;
    if (!demo && session.front.ghostShown())
        ghost.ready(book, folder, seed);

    // The run goes to disk as it is played: to a file of its own in the
    // replay folder, and, for the program's first run, to the file --record
    // names, each on its own.
    Recorder recorder;
    recorder.begin(seed, facts);
    RunFile noFile;
    const bool kept = !folder.empty();
    if (kept)
        recorder.writeTo(folder + "/" + runFileName(began));
    const int recordIndex = kept ? 1 : 0;
    const bool recordHere = !session.options.recordFile.empty() && !session.recordFileUsed;
    if (recordHere) {
        recorder.writeTo(session.options.recordPath, session.options.recordFile);
        session.recordFileUsed = true;
    }

    Autopilot pilot;
    PassInput input = {};
    RunEnding how = RunEnding::Escape;
    Next asked = Next::title;
    // A ship lost sends the game back to its title; the run ends there, as
    // if the player had pressed Escape on it, and the next run is a new one.
    bool wasStarted = false;
    bool lost = false;
    played = &game;
    while (!game.quit) {
        game.fps.start();
        const int pass = game.frameCount;
        if (lost)
            input = keyInput(Action::quit, true, ShipKeys{});
        else
            input = demo ? demoInput(pilot, game, session.front) : session.front.input(game);
        if (!demo && !game.started && !lost) {
            asked = askedOnTitle(input, game, session.front);
            // A screen's key is the program's, and never reaches the run.
            if (asked != Next::title)
                input = PassInput{};
        }
        applyInput(game, input);
        stepGame(game);
        ghost.follow(game);
        drawScreens(game);
        ghost.draw(game);
        scores.draw(game, recorder.tally);
        if (demo)
            drawCornerNotice("DEMO", game, true);
        else if (!game.started)
            drawTitleKeys(game, session.front.padPlugged());
        session.front.drawNotice(game);
        if (!showFrame(game)) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            how = RunEnding::Failed;
            break;
        }
        recorder.afterPass(game, pass, input);
        lost = lost || (wasStarted && !game.started);
        wasStarted = game.started;
        if (asked != Next::title)
            break;
        waitOutFrame(game.fps);
    }
    played = nullptr;
    if (how != RunEnding::Failed)
        how = endingOf(input);
    recorder.finish(how);
    keepRun(folder, kept ? recorder.file(0) : noFile, recorder, demo);
    if (recordHere && !recorder.file(recordIndex).whole()) {
        reportError("the replay of this run could not be written to %s", session.options.recordFile.c_str());
        session.recordFileLost = true;
    }
    if (how == RunEnding::Failed)
        return Next::failed;
    if (how == RunEnding::Close)
        return Next::quit;
    if (asked != Next::title)
        return asked;
    if (demo || recorder.tally.missionsBegun > 0)
        return Next::title;
    // Escape on the title: the day's run chosen on the title goes back to
    // the plain title; any other title quits.
    if (session.daily && !session.options.daily) {
        session.daily = false;
        return Next::title;
    }
    return Next::quit;
}

int playGame(const Options& options)
{
    Session session(options);
    if (!session.open())
        return 1;
    Next next = Next::title;
    if (options.mode == Options::Demo) {
        next = playRun(session, true);
        if (next == Next::title)
            next = Next::quit;
    }
    while (next != Next::quit && next != Next::failed) {
        switch (next) {
        case Next::daily:
            session.daily = true;
            next = Next::title;
            break;
        case Next::records:
            next = showRecords(session, Next::title);
            break;
        case Next::watch:
            next = showWatchList(session);
            break;
        case Next::options:
            next = showOptions(session);
            break;
        case Next::screens:
            next = showScreenList(session);
            break;
        default:
            next = playRun(session, false);
            break;
        }
    }
    if (next == Next::failed)
        return 1;
    session.close();
    return session.recordFileLost ? 1 : 0;
}

const Game* gameInPlay()
{
    return played;
}
