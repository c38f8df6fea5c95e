#pragma once

#include "app/Session.h"

// The records screen: the player's ten fastest missions, all of them or
// today's daily run's (Left and Right switch), each with its rank, time, day
// and whether it was a daily run: the list --records prints, verified the
// same way. Up and Down choose one and Enter watches it, coming back here
// after; Escape goes back to the screen it was opened from.
Next showRecords(Session& session, Next back);
