#include "tools/media/Lettering.h"

#include <stb/stb_easy_font.h>

// Lettering from stb_easy_font's quads, each font pixel drawn as a
// scale x scale block.
void drawText(Image& im, int x0, int y0, const std::string& s, int scale, Col c) {
    static char quads[64 * 1024];
    std::string text = s;
    const int n = stb_easy_font_print(0, 0, &text[0], nullptr, quads, sizeof quads);
    for (int q = 0; q < n; ++q) {
        const float* a = reinterpret_cast<const float*>(quads + q * 64);       // top-left corner
        const float* b = reinterpret_cast<const float*>(quads + q * 64 + 32);  // bottom-right corner
        for (int y = static_cast<int>(a[1] * scale); y < static_cast<int>(b[1] * scale); ++y)
            for (int x = static_cast<int>(a[0] * scale); x < static_cast<int>(b[0] * scale); ++x)
                im.put(x0 + x, y0 + y, c);
    }
}

int textWidth(const std::string& s, int scale) {
    std::string text = s;
    return stb_easy_font_width(&text[0]) * scale;
}
