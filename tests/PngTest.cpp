#include "Support.h"

#include "tools/media/Png.h"

#include <SDL_image.h>

#include <cstdint>
#include <vector>

namespace {

// A w by h picture of n colours, each pixel a colour from the palette in a
// scrambled order, so every row filter has something to predict.
std::vector<uint8_t> pictureOf(int w, int h, int colours)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < w * h; ++i) {
        const int c = (i * 7919 + i / w * 31) % colours;
        rgb.insert(rgb.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c / 2), static_cast<uint8_t>(c * 3)});
    }
    rgb[0] = 0, rgb[1] = 255, rgb[2] = 255;  // the colour key, which must come back exactly
    return rgb;
}

// The generator's PNG files decode, through the game's own loader, to the very
// pixels drawn: with a palette where the colours fit one (up to 256) and as
// plain RGB one colour past it.
TEST(Png, PicturesDecodeToTheirPixelsWithAPaletteUpTo256ColoursAndPlainRgbPastIt)
{
    struct Case {
        int w, h, colours;
        bool palette;
    };
    const Case cases[] = {{1, 1, 1, true}, {37, 11, 256, true}, {37, 11, 257, false}, {300, 200, 4000, false}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> rgb = pictureOf(c.w, c.h, c.colours);
        const std::vector<uint8_t> file = pngFile(c.w, c.h, rgb);
        ASSERT_GT(file.size(), 26u);
        EXPECT_EQ(c.palette ? 3 : 2, file[25]) << c.colours << " colours: the PNG colour type";
        SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
        ASSERT_NE(nullptr, decoded) << c.colours << " colours: " << IMG_GetError();
        ASSERT_EQ(c.w, decoded->w);
        ASSERT_EQ(c.h, decoded->h);
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const size_t i = (static_cast<size_t>(y) * c.w + x) * 3;
                wrong += pixelAt(decoded, x, y) != Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
            }
        EXPECT_EQ(0, wrong) << c.colours << " colours";
        SDL_FreeSurface(decoded);
    }
}

}
