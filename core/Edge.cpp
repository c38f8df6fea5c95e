#include "core/Edge.h"

#include "core/Constants.h"

#include <cstdlib>

EdgePlace edgePlace(int width, int height)
{
    EdgePlace place = {0, 0};
    switch (rand() % 4) {
    case 0:
        place.x = -width;
        place.y = rand() % screenHeight;
        break;
    case 1:
        place.x = rand() % screenWidth;
        place.y = -height;
        break;
    case 2:
        place.x = screenWidth;
        place.y = rand() % screenHeight;
        break;
    default:
        place.x = rand() % screenWidth;
        place.y = screenHeight;
        break;
    }
    return place;
}
