#pragma once

#include "tools/media/Canvas.h"

// The rocks and the alien debris that the ship tows, one cell per kind.
void drawRocks(Image& im);
