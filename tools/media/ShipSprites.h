#pragma once

#include "tools/media/Canvas.h"

// The ship's eight headings in the first cells of the sheet's top row.
void drawShips(Image& im);

// The energy field round the ship, in the two cells it shimmers between.
void drawEnergyField(Image& im);
