#include "shell/Game.h"
#include "shell/Media.h"

#include <cstdlib>
#include <ctime>

int main(int, char**)
{
    srand(static_cast<unsigned>(time(nullptr)));
    Game game;
    if (!initSystems())
        return 1;
    if (!loadAssets())
        return 1;
    giveFirstRock(game);
    while (!game.quit) {
        game.fps.start();
        if (!runPass(game))
            return 1;
        waitOutFrame(game.fps);
    }
    releaseAssets();
    return 0;
}
