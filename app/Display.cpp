#include "app/Display.h"

#include "window/Media.h"
#include "core/Report.h"
#include "game/Game.h"
#include "app/Scaler.h"

#include <cstdlib>
#include <cstring>

namespace {

int desktopWidth = 0;
int desktopHeight = 0;
Presentation windowed = fitWindow(0, 0, 0);
double windowedScale = 0;
Presentation shown = windowed;
bool fullscreenNow = false;

bool show(const Presentation& presentation, bool fullscreen)
{
    if (!setWindow(presentation.width, presentation.height, fullscreen))
        return false;
    shown = presentation;
    fullscreenNow = fullscreen;
    return true;
}

}

bool openDisplay(double scale, bool fullscreen, bool insist)
{
    // Where no graphical display answers, SDL 1.2 falls back to drawing in a
    // terminal's text (libcaca), which would fill the terminal with escape
    // codes, or, with no terminal, end the game from inside libcaca. Unless the
    // player named a driver, libcaca draws nowhere while SDL looks, and a text
    // driver that answers is refused.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool named = asked && asked[0];
    if (!named)
        setenv("CACA_DRIVER", "null", 1);
    // The desktop's size, read before the window opens (SDL 1.2.10 and later;
    // 0 where the driver does not say, which keeps the game's own size).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        char driver[32] = "";
        SDL_VideoDriverName(driver, sizeof driver);
        if (!named && (std::strcmp(driver, "caca") == 0 || std::strcmp(driver, "aalib") == 0)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            reportError("cannot start SDL: only the text-mode video driver %s answers; the game needs a graphical display",
                        driver);
            return false;
        }
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        desktopWidth = info ? info->current_w : 0;
        desktopHeight = info ? info->current_h : 0;
    }
    windowed = fitWindow(desktopWidth, desktopHeight, scale);
    if (!insist && scale > 0 && !fitsDesktop(windowed, desktopWidth, desktopHeight)) {
        reportWarning("a window at the scale %g (%d pixels) does not fit this %d x %d desktop; fitting the window to it",
                      scale, windowed.width, desktopWidth, desktopHeight);
        scale = 0;
        windowed = fitWindow(desktopWidth, desktopHeight, scale);
    }
    windowedScale = scale;
    const bool full = fullscreen && desktopWidth > 0 && desktopHeight > 0;
    shown = full ? fitFullscreen(desktopWidth, desktopHeight) : windowed;
    fullscreenNow = full;
    flipScreen = presentFrame;
    return initSystems(shown.width, shown.height, full);
}

bool toggleFullscreen()
{
    if (fullscreenNow)
        return show(windowed, false);
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return false;
    if (show(fitFullscreen(desktopWidth, desktopHeight), true))
        return true;
    show(windowed, false);
    return false;
}

bool rescaleWindow(double scale)
{
    const Presentation was = windowed;
    windowed = fitWindow(desktopWidth, desktopHeight, scale);
    if (fullscreenNow || show(windowed, false)) {
        windowedScale = scale;
        return true;
    }
    windowed = was;
    show(windowed, false);
    return false;
}

std::vector<double> desktopScaleChoices(double chosen)
{
    return scaleChoices(desktopWidth, desktopHeight, chosen);
}

double windowScale()
{
    return windowedScale;
}

#ifdef __EMSCRIPTEN__
bool windowScales = false;
#else
bool windowScales = true;
#endif

bool isFullscreen()
{
    return fullscreenNow;
}

const Presentation& currentPresentation()
{
    return shown;
}

int (*flipWindow)(SDL_Surface*) = SDL_Flip;

int presentFrame(SDL_Surface* frame)
{
    if (frame != window)
        scaleFrame(frame, window, shown.frame);
    return flipWindow(window);
}
