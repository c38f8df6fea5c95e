#include "app/Session.h"

#include "window/Media.h"
#include "core/Report.h"
#include "replay/Recorder.h"

Session::Session(const Options& options) : options(options), daily(options.daily), pulse(0) {}

bool Session::open()
{
    folder = replayFolder();
    if (!front.open(options) || !loadAssets())
        return false;
    linkBoard();
    return true;
}

void Session::linkBoard()
{
    const Settings& chosen = front.chosen();
    // The page a board serves asks that board, on its own origin, and no other.
    const std::string address = options.boardGiven ? options.board : chosen.online ? pageBoard(chosen.board) : "";
    // The old link's requests go with it.
    world.open(nullptr, folder);
    submissions.open(nullptr, folder);
    link = std::make_unique<BoardLink>(address);
    world.open(link.get(), folder);
    submissions.open(link.get(), folder);
    // What waited from an earlier game goes now.
    submissions.sendWaiting();
}

void Session::close()
{
    front.close();
    releaseAssets();
}

bool Session::showFrame()
{
    submissions.update();
    front.drawNotice(pulse);
    if (flipScreen(screen) == -1) {
        reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
        return false;
    }
    advancePulse(pulse);
    waitOutFrame(pace);
    pace.start();
    return true;
}
