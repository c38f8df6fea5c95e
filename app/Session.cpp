#include "app/Session.h"

#include "window/Media.h"
#include "core/Report.h"
#include "replay/Recorder.h"

Session::Session(const Options& options) : options(options), daily(options.daily), pulse(0) {}

bool Session::open()
{
    folder = replayFolder();
    return front.open(options) && loadAssets();
}

void Session::close()
{
    front.close();
    releaseAssets();
}

bool Session::showFrame()
{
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
