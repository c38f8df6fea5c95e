/*
 * Encodes pictures and icons in memory and hands the bytes to saveBytes, while sounds go straight
 * through writeWav. A failure to write a picture or icon is reported in saveBytes, so its callers
 * only pass the result on. The stb implementation macro must be defined in just one source file of
 * a program, or the linker finds its functions twice.
 */
#include "tools/media/Save.h"

#include "tools/media/Png.h"
#include "tools/media/Wav.h"
#include "core/WholeFile.h"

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

bool saveImage(const Image& im, const std::string& path) { return saveBytes(pngFile(im.w, im.h, im.px), path); }

bool saveSound(const Sound& s, const std::string& path) {
    if (!writeWav(path, s)) {
        std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool saveIcon(const Rgba& icon, const std::string& path) {
    std::vector<uint8_t> png;
    // Captures nothing, since stb takes a plain function pointer; the vector arrives through the
    // context argument. Appending keeps the data whole however many calls deliver it.
    auto add = [](void* to, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(to);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(add, &png, icon.size, icon.size, 4, icon.px.data(), icon.size * 4)) {
        std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
        return false;
    }
    return saveBytes(png, path);
}

// Whole or not at all: a picture or a sound that cannot be written leaves
// the one before it as it was.
bool saveBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
    // Built from a range, so zero bytes inside the data do not end the string early.
    const bool written = writeWholeFile(path, std::string(bytes.begin(), bytes.end()));
    if (!written) std::fprintf(stderr, "makemedia: cannot write %s\n", path.c_str());
    return written;
}
