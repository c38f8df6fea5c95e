#pragma once

#include "app/Session.h"

// The options screen: the player's keys, the window and the sound, written
// to the settings as they are chosen. Escape goes back to the title.
Next showOptions(Session& session);
