#pragma once

#include <cstdint>
#include <vector>

// The game's pictures as PNG files, made as small as zlib can: a picture of at
// most 256 colours is written with a palette, one byte a pixel, and every row
// filter plan is tried with the smallest file kept. The pixels decode exactly
// as given, whichever form is written.

// The PNG file of a w by h picture of 8-bit RGB pixels, rows top to bottom.
std::vector<uint8_t> pngFile(int w, int h, const std::vector<uint8_t>& rgb);
