/*
 * Turns draws from the chance into a spot flush against the outside of the playfield.
 */
#include "core/Edge.h"

#include "core/Chance.h"
#include "core/Constants.h"

EdgePlace edgePlace(int width, int height, Chance& chance)
{
    EdgePlace place = {0, 0};
    switch (chance.next() % 4) {
    case 0:
        place.x = -width;
        // The draw places only the top corner: at 839, a 30-high alien reaches down to 869.
        place.y = chance.next() % screenHeight;
        break;
    case 1:
        place.x = chance.next() % screenWidth;
        place.y = -height;
        break;
    case 2:
        place.x = screenWidth;
        place.y = chance.next() % screenHeight;
        break;
    default:
        place.x = chance.next() % screenWidth;
        place.y = screenHeight;
        break;
    }
    return place;
}
