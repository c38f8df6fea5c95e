#pragma once

#include "app/Frontend.h"
#include "app/Session.h"
#include "game/Game.h"

#include <SDL.h>

// Sending a completed mission to the board from the game's ending.

// The ending offers it: a board is set, the mission is complete and its
// closing words show, and the run is being kept in the replay folder.
bool submitOffered(const Session& session, const Game& game);

// The event is the offer's key, S, unless the player gave S to starting,
// ending a run, the sound or fullscreen.
bool submitAsked(const SDL_Event& event, const KeyMap& keys);

// "S SUBMIT TO THE BOARD", at the ending's foot.
void drawSubmitOffer(const Game& game);

// The screen that sends the session's kept run (`Session::submitting`) to
// the board under the player's name (asked for first where there is none
// yet) and shows what the board said: the run's rank, that it was there
// already, the board's reason for refusing it, or that the board was not
// reached and the run waits, to go at the next start or visit to the
// records. Where the program goes next: the title, or the end.
Next showSubmission(Session& session);
