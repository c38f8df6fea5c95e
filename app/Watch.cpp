#include "app/Watch.h"

#include "core/Media.h"
#include "core/Report.h"
#include "game/Screens.h"
#include "replay/Playback.h"

namespace {

// Where the verdict goes, with the key to leave it under it: where the title
// says its last words, clear of the ending's lines above and the ship's
// gauges below.
const int verdictY = 600;
const int leaveY = 650;

// What is playing, in the corner the sound notice leaves free. The font's
// text is Latin-1, where 0xd7 is the times sign.
std::string cornerLabel(bool held, int speed)
{
    return held ? "REPLAY PAUSED" : speed > 1 ? "REPLAY \xd7" + std::to_string(speed) : "REPLAY";
}

std::string differenceLine(int pass)
{
    return "NOT AS RECORDED FROM PASS " + std::to_string(pass);
}

// The frame as the latest pass drew it, kept so that what is drawn over it
// (the label, the verdict, a notice) is drawn whole on every frame, whether
// or not a pass ran.
struct KeptFrame {
    SDL_Surface* surface = nullptr;
    KeptFrame() : surface(SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE)) {}
    KeptFrame(const KeptFrame&) = delete;
    KeptFrame& operator=(const KeptFrame&) = delete;
    ~KeptFrame()
    {
        if (surface)
            SDL_FreeSurface(surface);
    }
    void keep()
    {
        if (surface)
            SDL_BlitSurface(screen, nullptr, surface, nullptr);
    }
    void restore()
    {
        if (surface)
            SDL_BlitSurface(surface, nullptr, screen, nullptr);
    }
};

}

Watched watchInWindow(Session& session, const Replay& replay, const std::string& name, int speed, bool& differed,
                      int& passes)
{
    Playback playback(replay);
    Game game = playback.start();
    KeptFrame kept;
    bool held = false;
    int differedAt = -1;
    Watched how = Watched::ended;
    while (!playback.done(game)) {
        game.fps.start();
        const Frontend::Viewer viewer = session.front.viewerInput();
        if (viewer.stop) {
            how = viewer.closed ? Watched::closed : Watched::stopped;
            break;
        }
        held = held != (viewer.pauses % 2 == 1);
        if (viewer.speed)
            speed = viewer.speed;
        for (int i = 0; i < speed && !held && !playback.done(game); ++i) {
            applyInput(game, playback.input(game));
            stepGame(game);
            drawScreens(game);
            game.frameCount += 1;
            std::string difference;
            if (!playback.matches(game, difference) && differedAt < 0) {
                reportWarning("%s: %s; what follows is not the recorded run", name.c_str(), difference.c_str());
                differedAt = game.frameCount;
            }
        }
        kept.keep();
        drawCornerNotice(cornerLabel(held, speed).c_str(), game, true);
        if (differedAt >= 0)
            drawScreenLine(differenceLine(differedAt).c_str(), verdictY, game);
        session.front.drawNotice(game);
        if (flipScreen(screen) == -1) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            return Watched::failed;
        }
        waitOutFrame(game.fps);
        kept.restore();
    }
    differed = differedAt >= 0;
    passes = game.frameCount;
    if (how != Watched::ended)
        return how;
    // The verdict stays until the viewer has read it.
    const std::string verdict = differed ? differenceLine(differedAt) : "PLAYED AS RECORDED";
    for (;;) {
        game.fps.start();
        const MenuPress press = session.front.menuPress();
        if (press.kind == MenuPress::close)
            return Watched::closed;
        if (press.kind != MenuPress::none)
            return Watched::ended;
        kept.restore();
        drawCornerNotice("REPLAY", game, true);
        drawScreenLine(verdict.c_str(), verdictY, game);
        drawScreenLine("PRESS A KEY", leaveY, game);
        session.front.drawNotice(game);
        if (flipScreen(screen) == -1) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            return Watched::failed;
        }
        advancePulse(game);
        waitOutFrame(game.fps);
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
    bool differed = false;
    int passes = 0;
    const Watched how = watchInWindow(session, replay, path, options.speed, differed, passes);
    if (how == Watched::failed)
        return 1;
    // What the viewer saw, in one line: the whole run as recorded, or as far as they watched.
    if (!differed)
        std::printf(how == Watched::ended ? "watched %s: played as recorded to its end, %d passes\n"
                                          : "watched %s: stopped at pass %d, as recorded so far\n",
                    path.c_str(), passes);
    session.close();
    return differed ? 1 : 0;
}

Next watchFile(Session& session, const std::string& path, Next back)
{
    Replay replay;
    std::string error;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (!loadReplay(path, replay, error, name)) {
        reportError("%s", error.c_str());
        return back;
    }
    bool differed = false;
    int passes = 0;
    switch (watchInWindow(session, replay, name, 1, differed, passes)) {
    case Watched::failed:
        return Next::failed;
    case Watched::closed:
        return Next::quit;
    default:
        return back;
    }
}
