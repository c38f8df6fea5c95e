#pragma once

#include "tools/media/Face.h"

#include <cstdint>
#include <vector>

// The face as a TrueType font file, as SDL_ttf (FreeType) and a browser read
// it: its outlines and metrics in the tables every TrueType font carries
// (head, hhea, maxp, OS/2, hmtx, cmap, loca, glyf, name, post), with every
// checksum right. The same face always makes the same bytes.
std::vector<uint8_t> trueTypeFont(const Face& face);

// Font units to the em: a design pixel is a whole number of them.
const int unitsPerEm = 1000;
