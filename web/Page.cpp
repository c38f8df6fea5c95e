// What the page around the browser build asks of the game: how the run
// stands, so that it can say when the mission is over.
#include "game/Game.h"

#include <emscripten.h>

// 1 while a mission runs, 2 while it is paused, 4 once the laser is charged.
extern "C" EMSCRIPTEN_KEEPALIVE int zozerozState()
{
    return (started ? 1 : 0) | (paused ? 2 : 0) | (missionComplete ? 4 : 0);
}
