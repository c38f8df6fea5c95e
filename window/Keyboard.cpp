/*
 * Turns SDL's queue and key state into the game's own input through a key map, and builds zeroed
 * SDL events that a driver can queue to be polled the same way.
 */
#include "window/Keyboard.h"

#include <cstring>

// The focus flags the rules read are the window system's own.
static_assert(mouseFocus == SDL_APPMOUSEFOCUS && inputFocus == SDL_APPINPUTFOCUS && windowShown == SDL_APPACTIVE,
              "the rules' focus flags are SDL's");

namespace {

SDL_Event blankEvent(int type)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

}

PassInput pollInput(const KeyMap& map, SDL_Event& event)
{
    PassInput input = {};
    input.tookEvent = SDL_PollEvent(&event) == 1;
    if (input.tookEvent) {
        input.event = passEventOf(event, map);
        // Sampled after the poll, because SDL_PollEvent pumps the system's events and so brings
        // the key state up to date; with an empty queue the keys stay zeroed.
        input.keys = sampleKeyboard(map);
    } else {
        // Replaces what an earlier pass left here, so a caller reading it cannot handle that event
        // twice.
        event = blankEvent(SDL_NOEVENT);
    }
    return input;
}

ShipKeys sampleKeyboard(const KeyMap& map)
{
    return shipKeysHeld(map, SDL_GetKeyState(nullptr));
}

SDL_Event keyEvent(SDLKey key, bool down)
{
    SDL_Event e = blankEvent(down ? SDL_KEYDOWN : SDL_KEYUP);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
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
