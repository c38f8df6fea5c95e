#pragma once

#include "tools/media/Canvas.h"

// Paints every sprite into its region of the sheet, an image of the sheet's
// size; the regions are the game's own sprite map.
void makeSpriteSheet(Image& im);
