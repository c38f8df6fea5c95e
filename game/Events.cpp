/*
 * Makes input by two routes: a PassInput ready for the loop, or an SDL event pushed on SDL's
 * queue, to be polled and translated later.
 */
#include "game/Events.h"

#include <cstring>

namespace {

SDL_Event blankEvent(int type)
{
    SDL_Event e;
    // Clears the whole union, so a key event carries no modifier and passEventOf can't take a
    // Return for Alt+Return.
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

PassInput keyInput(Action action, bool down, const ShipKeys& keys)
{
    PassInput input = {};
    input.tookEvent = true;
    input.event.kind = down ? PassEvent::press : PassEvent::release;
    input.event.action = action;
    input.keys = keys;
    return input;
}

PassInput eventInput(PassEvent::Kind kind, const ShipKeys& keys, Uint8 gain, Uint8 state)
{
    PassInput input = {};
    input.tookEvent = true;
    input.event.kind = kind;
    input.event.action = Action::none;
    input.event.gain = gain;
    input.event.state = state;
    input.keys = keys;
    return input;
}

void pushKeyEvent(SDLKey key, bool down)
{
    SDL_Event e = keyEvent(key, down);
    // SDL copies the event into its queue, so the local may go.
    SDL_PushEvent(&e);
}

void pushFocusEvent(bool gained)
{
    SDL_Event e = blankEvent(SDL_ACTIVEEVENT);
    e.active.gain = gained ? 1 : 0;
    // With gain 0, applyInput pauses a running mission.
    e.active.state = SDL_APPINPUTFOCUS;
    SDL_PushEvent(&e);
}

void pushQuitEvent()
{
    SDL_Event e = blankEvent(SDL_QUIT);
    SDL_PushEvent(&e);
}
