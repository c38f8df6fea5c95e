/*
 * Holds the two contact effects that several aliens share.
 */
#include "aliens/Contact.h"

#include "core/Chance.h"
#include "player/Player.h"

namespace {

// The shove's push reaches 0 to 2 pixels on each axis.
const int shoveReach = 3;

}

void shoveShip(Player& player, Cue sound, Chance& chance, Cues& cues)
{
    const int dx = chance.next() % shoveReach;
    const int dy = chance.next() % shoveReach;
    player.knockBack(dx, dy);
    player.startSpin();
    cues.play(sound);
}

void dropDebris(Player& player, const Box& box, int kind, int kinds, Chance& chance)
{
    // The remainder keeps the point inside the box: a width of 28 gives offsets 0 to 27. Neither
    // side may be zero.
    const int debrisX = box.x + chance.next() % box.w;
    const int debrisY = box.y + chance.next() % box.h;
    if (kinds > 1)
        kind += chance.next() % kinds;
    player.addRubble(debrisX, debrisY, kind);
}
