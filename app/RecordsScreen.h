#pragma once

#include "app/Menu.h"
#include "app/Session.h"
#include "app/World.h"
#include "replay/Records.h"

#include <string>
#include <vector>

// The records screen: the player's ten fastest missions, all of them or
// today's daily run's, each with its rank, time, day and whether it was a
// daily run: the list --records prints, verified the same way. With a board,
// the world's ten fastest too, of all time (WORLD) and of today's daily run
// (WORLD DAILY), fetched as they are shown. Left and Right go from list to
// list. Up and Down choose a run and Enter watches it (a board's run once its
// replay has come, verified by the game itself as it plays), coming back
// here after; Escape goes back to the screen it was opened from.
Next showRecords(Session& session, Next back);

// The screen's lines for these records, fastest first: those of all days, or
// of the daily run of `today`; `world` where the board's lists follow them.
Menu recordsMenu(const std::vector<Record>& listed, bool daily, const std::string& today, bool world = false);

// The screen's lines for a list of the board's: its runs, then how it
// stands (on its way, kept from an earlier answer, or why there is none),
// then the note, such as a replay on its way.
Menu worldMenu(const WorldList& list, bool daily, const std::string& today, const std::string& note = "");

// How much of a name the lists show, to keep a line within the screen.
const int worldNameShown = 12;
