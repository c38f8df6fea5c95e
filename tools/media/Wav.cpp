/*
 * Builds the header and the samples in memory, low byte first, then hands them to writeWholeFile
 * in one piece.
 */
#include "tools/media/Wav.h"
#include "core/WholeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

bool writeWav(const std::string& path, const Sound& s) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    tag("RIFF");
    // Counts the bytes after this field: 4 for WAVE, 24 for the format chunk, 8 to head the data,
    // then the samples.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // one channel
    u32(SR);
    u32(SR * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (double v : s.samples) {
        // Clamping before the scaling keeps a loud sample from wrapping round in 16 bits: 1.5
        // becomes 32767, -1.5 becomes -32767.
        long q = std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0);
        u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return writeWholeFile(path, std::string(out.begin(), out.end()));
}
