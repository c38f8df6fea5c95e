// What the page around the browser build asks of the game, and tells it: how
// the run stands, so that it can say when the mission is over, and its seed;
// the window (the tab) losing the focus; a tap on the title; and the player's
// files changing, to write them through to the browser's storage.
#include "app/Play.h"
#include "app/TitleKeys.h"
#include "core/UserFolders.h"

#include <emscripten.h>

// 1 while a mission runs, 2 while it is paused, 4 once the laser is charged,
// 8 on a run's title, before its mission starts, 16 on the day's run that the
// title's key chose; 0 on the game's other screens and while no game is played.
extern "C" EMSCRIPTEN_KEEPALIVE int zozerozState()
{
    const Game* game = gameInPlay();
    if (!game)
        return 0;
    return (game->started ? 1 : 8) | (game->paused ? 2 : 0) | (game->missionComplete ? 4 : 0) |
           (dailyChosenInPlay() ? 16 : 0);
}

// The seed of the game in play, and 0 while no game is played: which run a
// race from the board's list plays, for the page's tests to check.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned zozerozSeed()
{
    return seedInPlay();
}

// The player left the tab or the window: the game hears it as the desktop's
// window losing the input focus, which pauses a mission.
extern "C" EMSCRIPTEN_KEEPALIVE void zozerozFocusLost()
{
    SDL_Event e = {};
    e.type = SDL_ACTIVEEVENT;
    e.active.gain = 0;
    e.active.state = SDL_APPINPUTFOCUS;
    SDL_PushEvent(&e);
}

// A tap (or a click) on the title at a point of the screen, in its own
// pixels: the game reads it on its next pass, and a tap on a word of the
// line of keys opens that word's screen. Nothing on the game's other screens.
extern "C" EMSCRIPTEN_KEEPALIVE void zozerozTapTitle(int x, int y)
{
    const Game* game = gameInPlay();
    if (!game || game->started)
        return;
    SDL_Event e = titleTapEvent(x, y);
    SDL_PushEvent(&e);
}

void userFilesChanged()
{
    EM_ASM(if (Module.zozerozFilesChanged) Module.zozerozFilesChanged(););
}
