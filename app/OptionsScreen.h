#pragma once

#include "app/Session.h"

// The options screen: each action's keys, pressed anew or the game's own
// again, the window's scale, fullscreen, the sound and the ghost, each
// taking effect and written to the settings as it is chosen. Escape goes
// back to the title, or cancels the keys being pressed.
Next showOptions(Session& session);
