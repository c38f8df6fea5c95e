#pragma once

#include "app/Session.h"

// The options screen: each action beside its keys, pressed anew or the
// game's own again, then fullscreen, the sound, the ghost and, where the
// window can be scaled, its scale, each beside its state, taking effect and
// written to the settings as it is chosen. Escape goes back to the title, or
// cancels the keys being pressed.
Next showOptions(Session& session);
