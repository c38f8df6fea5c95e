#include "ScreenPlayer.h"

#include "app/Display.h"

#include <cstdlib>

std::vector<std::vector<SDLKey>> ScreenPlayer::script;
std::vector<SDL_Surface*> ScreenPlayer::frames;
std::vector<int> ScreenPlayer::pulses;
std::vector<int> ScreenPlayer::windowWidths;
const Game* ScreenPlayer::pulse = nullptr;

int ScreenPlayer::see(SDL_Surface*)
{
    frames.push_back(SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE));
    pulses.push_back(pulse->colorPulse);
    windowWidths.push_back(window->w);
    const size_t next = frames.size() - 1;
    if (next < script.size()) {
        for (SDLKey key : script[next])
            pushKeyEvent(key);
    } else if (frames.size() < 60) {
        pushKeyEvent(SDLK_ESCAPE);
        pushKeyEvent(SDLK_ESCAPE);
    } else {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return 0;
}

void ScreenPlayer::forget()
{
    for (SDL_Surface* frame : frames)
        SDL_FreeSurface(frame);
    frames.clear();
    pulses.clear();
    windowWidths.clear();
}

void ScreenTest::SetUp()
{
    before = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    releaseAssets();
}

void ScreenTest::TearDown()
{
    flipWindow = SDL_Flip;
    windowScales = true;
    ScreenPlayer::forget();
    session.close();
    muteSound(false);
    setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    reloadMediaFrom(sourceRoot);
}

Next ScreenTest::showToPlayer(const std::function<Next(Session&)>& show, const std::vector<std::vector<SDLKey>>& script)
{
    // The Escapes that ended the screen shown before are not this one's.
    drainEvents();
    ScreenPlayer::forget();
    ScreenPlayer::script = script;
    ScreenPlayer::pulse = &session.pulse;
    flipWindow = ScreenPlayer::see;
    return show(session);
}

bool ScreenTest::frameShows(size_t frame, const Menu& menu)
{
    if (frame >= ScreenPlayer::frames.size())
        return false;
    painter.colorPulse = ScreenPlayer::pulses[frame];
    drawMenu(menu, painter);
    return differingPixels(screen, ScreenPlayer::frames[frame]) == 0;
}
