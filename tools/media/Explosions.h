#pragma once

#include "tools/media/Canvas.h"

// The destroyed ship's explosion, in the ship cells after its headings.
void drawShipExplosion(Image& im);

// An alien's explosion, cell by cell.
void drawAlienExplosion(Image& im);
