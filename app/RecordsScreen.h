#pragma once

#include "app/Menu.h"
#include "app/Session.h"
#include "replay/Records.h"

#include <string>
#include <vector>

// The records screen: the player's ten fastest missions, all of them or
// today's daily run's (Left and Right switch), each with its rank, time, day
// and whether it was a daily run: the list --records prints, verified the
// same way. Up and Down choose one and Enter watches it, coming back here
// after; Escape goes back to the screen it was opened from.
Next showRecords(Session& session, Next back);

// The screen's lines for these records, fastest first: those of all days, or
// of the daily run of `today`.
Menu recordsMenu(const std::vector<Record>& listed, bool daily, const std::string& today);
