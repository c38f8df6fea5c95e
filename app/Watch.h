#pragma once

#include "app/Options.h"

// Shows the replay of --replay in the window at the game's pace, --speed
// passes a frame, with its sounds. Escape or the window's close stops it, P
// pauses it, the digits 1 to 8 set its pace, the window's and the sound's
// keys work as in a game, and the player's other keys do nothing. At the end
// it says in one line that the run played as recorded; the exit status is 1
// where it differed from the recording (said in a warning where it did).
int watchReplay(const Options& options);
