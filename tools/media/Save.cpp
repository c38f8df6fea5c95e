/*
 * Writes pictures, sounds and icons to disk: pictures are encoded in memory and go through
 * saveBytes, while sounds and icons are written by their own encoders.
 */
#include "tools/media/Save.h"

#include "tools/media/Png.h"
#include "tools/media/Wav.h"

#include <cstdio>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// No message here, since saveBytes gives it.
bool saveImage(const Image& im, const std::string& path) { return saveBytes(pngFile(im.w, im.h, im.px), path); }

bool saveSound(const Sound& s, const std::string& path) {
    if (!writeWav(path, s)) {
        std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool saveIcon(const Rgba& icon, const std::string& path) {
    // The last argument is the bytes from one row to the next: four a pixel, with no padding.
    if (!stbi_write_png(path.c_str(), icon.size, icon.size, 4, icon.px.data(), icon.size * 4)) {
        std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool saveBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes what is still buffered, so a full disk may show only here. fclose stands
    // first in the test so that the file is closed even after a short write.
    if (file) written = std::fclose(file) == 0 && written;
    if (!written) std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
    return written;
}
