#pragma once

#include "tools/media/Canvas.h"
#include "tools/media/Icons.h"
#include "tools/media/Sounds.h"

#include <cstdint>
#include <string>
#include <vector>

// Writing the generator's files. Each of these says on standard error which
// file it could not write, and then returns false.

// A picture as a PNG file (see pngFile).
bool saveImage(const Image& im, const std::string& path);

// A sound as a WAV file.
bool saveSound(const Sound& s, const std::string& path);

// A desktop icon as an RGBA PNG.
bool saveIcon(const Rgba& icon, const std::string& path);

// A file of bytes as they are: the font.
bool saveBytes(const std::vector<uint8_t>& bytes, const std::string& path);
