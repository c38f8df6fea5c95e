#pragma once

#include "tools/media/Sounds.h"

#include <string>

// Writes s as a 16-bit one-channel PCM WAV file; false if it cannot be written.
bool writeWav(const std::string& path, const Sound& s);
