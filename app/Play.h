#pragma once

#include "app/Options.h"
#include "game/Game.h"

// The whole game, from seeding it to releasing the media, played from the
// keyboard or, with --demo, by the autopilot, and kept as a replay: the exit
// status, 0 after a quit, 1 when set-up or a screen flip fails.
int playGame(const Options& options);

// The game playGame plays, while it plays it; null before and after. The
// page around the browser build reads from it how the run stands.
const Game* gameInPlay();
