#pragma once

#include "app/Session.h"

// The watch screen: the autopilot's demo, the player's last run, and their
// records, each played in the window and coming back here at its end or on
// Escape; Escape here goes back to the title.
Next showWatchList(Session& session);

// What the pad's Back opens on the title: the screens the keyboard reaches
// by the title's letters, chosen with the d-pad and A or Start.
Next showScreenList(Session& session);
