#pragma once

#include "app/Options.h"

// Shows the replay of --replay in the window at the game's pace, --speed
// passes a frame, with its sounds. Escape or the window's close stops it, P
// pauses it, the window's and the sound's keys work as in a game, and the
// player's other keys do nothing. The exit status.
int watchReplay(const Options& options);
