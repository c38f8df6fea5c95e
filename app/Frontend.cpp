#include "app/Frontend.h"

#include "core/Media.h"
#include "app/Display.h"
#include "game/Screens.h"

namespace {

// How long a notice stays in the corner.
const int noticeLasts = 2 * framesPerSecond;

}

bool Frontend::open(const Options& options)
{
    settingsFile = settingsPath();
    settings = readSettings(settingsFile);
    const Settings before = settings;
    if (options.scaleGiven)
        settings.scale = options.scale;
    if (options.screenGiven)
        settings.fullscreen = options.fullscreen;
    if (settings.scale != before.scale || settings.fullscreen != before.fullscreen)
        writeSettings(settingsFile, settings);
    muteSound(settings.muted);
    if (!openDisplay(settings.scale, settings.fullscreen))
        return false;
    pad.open();
    return true;
}

bool Frontend::takeKey(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN)
        return false;
    const SDLKey key = event.key.keysym.sym;
    if (key == SDLK_F11 || (key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))) {
        toggleFullscreen();
        settings.fullscreen = isFullscreen();
    } else if (key == SDLK_m) {
        settings.muted = !settings.muted;
        muteSound(settings.muted);
        notice = settings.muted ? "SOUND OFF" : "SOUND ON";
        noticePasses = noticeLasts;
    } else {
        return false;
    }
    writeSettings(settingsFile, settings);
    return true;
}

void Frontend::drawNotice(const Game& game)
{
    if (noticePasses <= 0)
        return;
    noticePasses -= 1;
    drawCornerNotice(notice, game);
}
