#pragma once

#include "app/Options.h"
#include "app/Session.h"
#include "game/Game.h"

// The whole game, from opening the window to releasing the media: run after
// run from the title, the daily run, the records, the replays to watch and
// the options, or, with --demo, the autopilot's run alone. The exit status:
// 0 after a quit, 1 when set-up or a screen flip fails, or when the run that
// --record names could not be written.
int playGame(const Options& options);

// One run, from its title to its end, kept as a replay: played from the
// keyboard and the pad, or by the autopilot (the demo). Escape in a mission,
// or a ship lost back to the title, ends the run and the program goes on to
// a new run's title; Escape on the title quits (or, on the day's run the
// title's key chose, goes back to the plain title); a title's key opens its
// screen.
Next playRun(Session& session, bool demo);

// The game playGame plays, while it plays it; null before and after. The
// page around the browser build reads from it how the run stands.
const Game* gameInPlay();

// The seed of the game in play, while there is one: the page's tests read
// from it which run a race is played on.
unsigned seedInPlay();

// Whether the game in play is the day's run that the title's key chose,
// whose title Escape leaves for the plain title.
bool dailyChosenInPlay();
