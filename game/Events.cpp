#include "game/Events.h"

#include <cstring>

namespace {

SDL_Event blankEvent(int type)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

}

SDL_Event keyEvent(SDLKey key, bool down)
{
    SDL_Event e = blankEvent(down ? SDL_KEYDOWN : SDL_KEYUP);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

PassInput keyInput(SDLKey key, bool down, const ShipKeys& keys)
{
    return PassInput{true, keyEvent(key, down), keys};
}

void pushKeyEvent(SDLKey key, bool down)
{
    SDL_Event e = keyEvent(key, down);
    SDL_PushEvent(&e);
}

void pushFocusEvent(bool gained)
{
    SDL_Event e = blankEvent(SDL_ACTIVEEVENT);
    e.active.gain = gained ? 1 : 0;
    e.active.state = SDL_APPINPUTFOCUS;
    SDL_PushEvent(&e);
}

void pushQuitEvent()
{
    SDL_Event e = blankEvent(SDL_QUIT);
    SDL_PushEvent(&e);
}
