#include "app/Display.h"

#include "core/Media.h"
#include "game/Game.h"
#include "app/Scaler.h"

namespace {

int desktopWidth = 0;
int desktopHeight = 0;
Presentation windowed = fitWindow(0, 0, 0);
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

bool openDisplay(double scale, bool fullscreen)
{
    // The desktop's size, read before the window opens (SDL 1.2.10 and later;
    // 0 where the driver does not say, which keeps the game's own size).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        desktopWidth = info ? info->current_w : 0;
        desktopHeight = info ? info->current_h : 0;
    }
    windowed = fitWindow(desktopWidth, desktopHeight, scale);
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
