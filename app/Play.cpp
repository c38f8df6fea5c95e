#include "app/Play.h"

#include "app/Race.h"
#include "app/DailyRival.h"
#include "app/OptionsScreen.h"
#include "app/RecordsScreen.h"
#include "app/Scoreboard.h"
#include "app/SubmitScreen.h"
#include "app/TitleKeys.h"
#include "app/Watch.h"
#include "app/WatchScreen.h"
#include "core/Clock.h"
#include "window/Media.h"
#include "core/Report.h"
#include "game/Autopilot.h"
#include "window/Screens.h"
#include "replay/Daily.h"
#include "replay/Recorder.h"
#include "replay/Records.h"
#include "replay/Run.h"
#include "window/Timer.h"

#include <ctime>
#include <memory>

namespace {

// The game being played, for the page to read, and whether it is the day's
// run that the title's key chose, which Escape on its title leaves for the
// plain title rather than ending the game.
const Game* played = nullptr;
unsigned playedSeed = 0;
bool playedDailyFromTitle = false;

// A pass of the demo: the autopilot plays, until the viewer stops it (the
// quit key or the window's close, which is what the pass then takes).
PassInput demoInput(Autopilot& pilot, const Game& game, const Viewing& viewing)
{
    if (viewing.stopped)
        return viewing.closed ? eventInput(PassEvent::close, ShipKeys{}) : keyInput(Action::quit, true, ShipKeys{});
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

// The screen a pass on the title asked for: a title's key, the pad's Back,
// or a tap on the line of keys in the browser.
Next askedOnTitle(const PassInput& input, const Frontend& front)
{
    if (front.padAskedForScreens())
        return Next::screens;
    const SDL_Event& event = front.lastEvent();
    if (input.tookEvent && event.type == SDL_KEYDOWN)
        return titleKeyScreen(event.key.keysym.sym, front.keys());
    if (input.tookEvent)
        return titleTapScreen(event, front.padPlugged());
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
    // A race is played on the raced run's seed: the day's run only where
    // that seed is the day's.
    const std::optional<RaceSetup> raced = demo ? std::nullopt : session.race;
    session.race.reset();
    if (raced && !facts.daily.empty() && dailySeed(facts.daily) != raced->seed)
        facts.daily.clear();
    Scoreboard scores;
    scores.open(book, facts.daily);

    const unsigned seed = raced ? raced->seed : runSeed(session, began, facts.daily);
    Run run(seed);
    const Game& game = run.game;
    // The raced run flies beside the player's, and their own best on this
    // seed with it; both are readied a piece a frame while the title shows.
    // The race is held apart from the frame's stack, being several games in size.
    const std::unique_ptr<Race> race = std::make_unique<Race>();
    if (raced)
        race->handIn(game, seed, raced->replay, raced->label);
    if (!demo && session.front.ghostShown())
        race->flyOwnBest(book, folder, seed);
    // The day's run with a board races the run just ahead of the player's
    // best on the board, once it comes.
    DailyRival rival;
    if (!raced && !facts.daily.empty()) {
        const std::vector<Record> today = fastestRecords(book, facts.daily);
        rival.begin(session.world, facts.daily, today.empty() ? -1 : today[0].time);
    }

    // The run goes to disk as it is played: to a file of its own in the
    // replay folder, and, for the program's first run, to the file --record
    // names, each on its own.
    Recorder recorder;
    recorder.begin(seed, facts);
    RunFile noFile;
    const bool kept = !folder.empty();
    if (kept)
        recorder.writeTo(folder + "/" + runFileName(folder, began));
    const int recordIndex = kept ? 1 : 0;
    const bool recordHere = !session.options.recordFile.empty() && !session.recordFileUsed;
    if (recordHere) {
        recorder.writeTo(session.options.recordPath, session.options.recordFile);
        session.recordFileUsed = true;
    }
    run.recorder = &recorder;

    Autopilot pilot;
    // The demo's viewer may hold it and set its pace, as for a replay; the
    // player's run plays one pass a frame.
    Viewing viewing;
    Timer pace;
    PassInput input = {};
    RunEnding how = RunEnding::Escape;
    Next asked = Next::title;
    // A ship lost sends the game back to its title; the run ends there, as
    // if the player had pressed Escape on it, and the next run is a new one.
    bool lost = false;
    played = &game;
    playedSeed = seed;
    playedDailyFromTitle = !demo && session.daily && !session.options.daily;
    while (!game.quit) {
        pace.start();
        if (demo)
            viewing.take(session.front.viewerInput());
        const int passes = demo && !viewing.stopped ? viewing.passes() : 1;
        rival.update(session.world, *race, game, seed);
        race->prepare();
        for (int i = 0; i < passes && !game.quit; ++i) {
            if (lost)
                input = keyInput(Action::quit, true, ShipKeys{});
            else
                input = demo ? demoInput(pilot, game, viewing) : session.front.input(game);
            if (!demo && !game.started && !lost) {
                asked = askedOnTitle(input, session.front);
                // A screen's key is the program's, and never reaches the run.
                if (asked != Next::title)
                    input = PassInput{};
            }
            // S on the ending sends the run to the board, once it is kept.
            if (!demo && input.tookEvent && submitOffered(session, game) &&
                submitAsked(session.front.lastEvent(), session.front.keys())) {
                asked = Next::submit;
                input = PassInput{};
            }
            run.advance(input);
            session.submissions.update();
            playSounds(game.report.sounds);
            race->follow(game);
            lost = lost || game.report.backToTitle;
        }
        drawScreens(game);
        race->draw(game);
        scores.draw(game, run.tally);
        if (demo)
            drawCornerNotice(viewing.label("DEMO").c_str(), game, true);
        else if (!game.started)
            drawTitleKeys(game, session.front.padPlugged());
        else if (submitOffered(session, game))
            drawSubmitOffer(game);
        session.front.drawNotice(game);
        if (flipScreen(screen) == -1) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            how = RunEnding::Failed;
            break;
        }
        if (asked != Next::title)
            break;
        waitOutFrame(pace);
    }
    played = nullptr;
    if (how != RunEnding::Failed)
        how = endingOf(input);
    recorder.finish(how, run.tally);
    const std::string keptFile = keepRun(folder, kept ? recorder.file(0) : noFile, recorder, run.tally, demo);
    if (recordHere && !recorder.file(recordIndex).whole()) {
        reportError("the replay of this run could not be written to %s", session.options.recordFile.c_str());
        session.recordFileLost = true;
    }
    if (how == RunEnding::Failed)
        return Next::failed;
    if (how == RunEnding::Close)
        return Next::quit;
    if (asked == Next::submit) {
        if (keptFile.empty())
            return Next::title;
        session.submitting = keptFile;
    }
    if (asked != Next::title)
        return asked;
    // Escape on a race's title leaves the race for the plain title.
    if (demo || run.tally.missionsBegun > 0 || raced)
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
        case Next::submit:
            next = showSubmission(session);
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

unsigned seedInPlay()
{
    return played ? playedSeed : 0;
}

bool dailyChosenInPlay()
{
    return played && playedDailyFromTitle;
}
