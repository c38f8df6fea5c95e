#include "aliens/Contact.h"

#include "core/Media.h"
#include "player/Player.h"

#include <cstdlib>

namespace {

// The shove's push reaches 0 to 2 pixels on each axis.
const int shoveReach = 3;

}

void shoveShip(Player& player, Mix_Chunk* sound)
{
    const int dx = rand() % shoveReach;
    const int dy = rand() % shoveReach;
    player.knockBack(dx, dy);
    player.startSpin();
    playSound(sound);
}

void dropDebris(Player& player, const SDL_Rect& box, int kind, int kinds)
{
    const int debrisX = box.x + rand() % box.w;
    const int debrisY = box.y + rand() % box.h;
    if (kinds > 1)
        kind += rand() % kinds;
    player.addRubble(debrisX, debrisY, kind);
}
