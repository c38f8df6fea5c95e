/*
 * Plays a recorded run in the window and tells whether it went as recorded. watchInWindow does the
 * work for the command line's watchReplay and for watchFile and watchGiven, which the game's
 * screens use. On each frame it takes the viewer's input into a Viewing, plays as many passes as
 * that allows, then draws the run and its notices. Each caller turns the Watched it gets back into
 * an exit status or the next screen.
 */
#include "app/Watch.h"

#include "app/Scoreboard.h"
#include "core/Report.h"
#include "replay/Playback.h"
#include "window/Media.h"
#include "window/Screens.h"
#include "window/Timer.h"

namespace {

// Where the verdict goes, with the key to leave it under it: where the title
// says its last words, clear of the ending's lines above and the ship's
// gauges below.
const int verdictY = 600;
const int leaveY = 650;

std::string differenceLine(int pass)
{
    return "NOT AS RECORDED FROM PASS " + std::to_string(pass);
}

}

void Viewing::take(const Frontend::Viewer& viewer)
{
    stopped = stopped || viewer.stop;
    closed = closed || viewer.closed;
    // Two pauses within one frame cancel out, so only an odd count flips the hold. Stop and close,
    // above, stay set once seen, and a speed of 0 leaves the pace as it was.
    held = held != (viewer.pauses % 2 == 1);
    if (viewer.speed)
        speed = viewer.speed;
}

std::string Viewing::label(const char* what) const
{
    // The font's text is Latin-1, where 0xd7 is the times sign.
    const std::string name = what;
    return held ? name + " PAUSED" : speed > 1 ? name + " \xd7" + std::to_string(speed) : name;
}

void showRun(const Run& run)
{
    drawScreens(run.game);
    drawMissionTime(run.game, run.tally);
}

Watched watchInWindow(Session& session, const Replay& replay, const std::string& name, int speed, int& differedAt,
                      int& passes)
{
    Playback playback(replay);
    Run run(replay.seed);
    const Game& game = run.game;
    Viewing viewing;
    viewing.speed = speed;
    Timer pace;
    differedAt = -1;
    Watched how = Watched::ended;
    while (!playback.done(game)) {
        pace.start();
        viewing.take(session.front.viewerInput());
        if (viewing.stopped) {
            how = viewing.closed ? Watched::closed : Watched::stopped;
            break;
        }
        // The end is tested before each pass, not just once a frame, so at speed 8 with three
        // passes left only three are played. While held the loop plays none, but the frame is
        // still drawn and input still read, or the viewer could not let the run go again.
        for (int i = 0; i < viewing.passes() && !playback.done(game); ++i) {
            std::string difference;
            const bool same = playback.playPass(run, difference);
            playSounds(game.report.sounds);
            // Only the first difference is reported and kept, since later passes follow from a run
            // that has already strayed. Playback goes on regardless.
            if (!same && differedAt < 0) {
                reportWarning("%s: %s; what follows is not the recorded run", name.c_str(), difference.c_str());
                differedAt = game.frameCount;
            }
        }
        showRun(run);
        drawCornerNotice(viewing.label("REPLAY").c_str(), game, true);
        if (differedAt >= 0)
            drawScreenLine(differenceLine(differedAt).c_str(), verdictY, game);
        session.front.drawNotice(game);
        if (flipScreen(screen) == -1) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            return Watched::failed;
        }
        waitOutFrame(pace);
    }
    // Set before the verdict is shown, so the count is right even when the window is closed on it.
    // A frame that failed in the loop above returns without setting it.
    passes = game.frameCount;
    if (how != Watched::ended)
        return how;
    // The verdict stays until the viewer has read it, over the run's last
    // frame, in the pulse of its own lines.
    const std::string verdict = differedAt >= 0 ? differenceLine(differedAt) : "PLAYED AS RECORDED";
    // The verdict's pulse advances on a copy, so the run's last frame stays exactly as it ended
    // while the lines over it go on pulsing.
    Game lines = game;
    for (;;) {
        pace.start();
        const MenuPress press = session.front.menuPress();
        if (press.kind == MenuPress::close)
            return Watched::closed;
        // Any press but a close counts as having read the verdict, Escape included, and the run
        // still counts as watched to its end.
        if (press.kind != MenuPress::none)
            return Watched::ended;
        showRun(run);
        drawCornerNotice("REPLAY", lines, true);
        drawScreenLine(verdict.c_str(), verdictY, lines);
        drawScreenLine("PRESS A KEY", leaveY, lines);
        session.front.drawNotice(lines);
        if (flipScreen(screen) == -1) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            return Watched::failed;
        }
        advancePulse(lines);
        waitOutFrame(pace);
    }
}
int watchReplay(const Options& options)
{
    Replay replay;
    std::string error;
    const std::string& path = options.replayFile;
    if (!loadReplay(options.replayPath, replay, error, path)) {
        reportError("%s", error.c_str());
        return 2;
    }
    Session session(options);
    if (!session.open())
        return 1;
    int differedAt = -1, passes = 0;
    const Watched how = watchInWindow(session, replay, path, options.speed, differedAt, passes);
    if (how == Watched::failed)
        return 1;
    // What the viewer saw, in one line, as the window's verdict says it: the
    // whole run, or as far as they watched, as recorded or not from a pass.
    const bool whole = passes >= replay.end.passes;
    if (differedAt < 0)
        std::printf(whole ? "watched %s: played as recorded to its end, %d passes\n"
                          : "watched %s: stopped at pass %d, as recorded so far\n",
                    path.c_str(), passes);
    else if (whole)
        std::printf("watched %s: not as recorded from pass %d to its end, %d passes\n", path.c_str(), differedAt,
                    passes);
    else
        std::printf("watched %s: stopped at pass %d, not as recorded from pass %d\n", path.c_str(), passes,
                    differedAt);
    session.close();
    // Stopping early is no failure: a run that was as recorded so far exits with 0. An unreadable
    // replay gave 2 above, and a window or frame that failed gave 1.
    return differedAt >= 0 ? 1 : 0;
}

Next watchFile(Session& session, const std::string& path, Next back)
{
    Replay replay;
    std::string error;
    // With no slash in the path rfind gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    if (!loadReplay(path, replay, error, name)) {
        reportError("%s", error.c_str());
        // An unreadable file sends the player back to the screen they came from; only a frame that
        // cannot be shown ends in Next::failed.
        return back;
    }
    return watchGiven(session, replay, name, back);
}

Next watchGiven(Session& session, const Replay& replay, const std::string& name, Next back)
{
    int differedAt = -1, passes = 0;
    switch (watchInWindow(session, replay, name, 1, differedAt, passes)) {
    case Watched::failed:
        return Next::failed;
    case Watched::closed:
        return Next::quit;
    default:
        return back;
    }
}
