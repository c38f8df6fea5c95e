#pragma once

#include "app/Options.h"

// The whole game, from seeding the random generator to releasing the media,
// played from the keyboard or, with --demo, by the autopilot, and kept as a
// replay: the exit status, 0 after a quit, 1 when set-up or a screen flip fails.
int playGame(const Options& options);
