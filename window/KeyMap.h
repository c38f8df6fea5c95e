#pragma once

#include "game/Events.h"

#include <SDL.h>

#include <string>

// Which keys do what: one or two keys for each action. The keys are translated
// once, where they come in, into what they mean to the game, so the rules and
// the replays never see a key itself, and a player's own keys replay anywhere.
struct KeyMap {
    static const int keysPerAction = 2;
    // SDLK_UNKNOWN where an action has only one key.
    SDLKey keys[actionCount][keysPerAction];
};

// The game's own keys: the arrows, Space, Enter, P, Escape, M and F11.
KeyMap defaultKeyMap();

// What the key means under this map; Action::none for a key that means nothing.
Action actionOf(const KeyMap& map, SDLKey key);

// The input event as the game takes it: a key as its action (Alt+Enter is
// always fullscreen), the window's focus and close as they are.
PassEvent passEventOf(const SDL_Event& event, const KeyMap& map);

// The ship's keys, held when any key of their action is held.
ShipKeys shipKeysHeld(const KeyMap& map, const Uint8* keyboard);

// A key by SDL's name for it, in any case ("Up", "w", "Left Shift", "F11",
// "Return"); false for a name SDL does not give a key.
bool keyNamed(const std::string& name, SDLKey& key);

// SDL's name for the key, as keyNamed reads it back.
std::string keyName(SDLKey key);
