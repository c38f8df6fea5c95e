/*
 * Checks the two halves of showing the 840 by 840 frame at another size: the choice of window and
 * frame rectangle, and the scaling of pixels into that rectangle. The first needs only numbers, so
 * desktops of many sizes are a plain table. The second draws the title once per test, scales it
 * into a surface in memory and compares sampled pixels with a reference worked out here from the
 * source frame.
 */
#include "Support.h"

#include "app/Display.h"
#include "app/Fit.h"
#include "app/Scaler.h"
#include "window/Screens.h"

#include <cmath>
#include <cstdlib>

namespace {

TEST(Fit, EachDesktopGetsTheLargestWindowThatFitsAndTheScreenGetsTheFrameCentred)
{
    struct Case {
        const char* desktop;
        int width, height;
        double scale;
        bool fullscreen;
        int windowWidth, windowHeight;
        SDL_Rect frame;
    };
    // A scale of 0 leaves the choice to fitWindow(). Below full size the window is 60 less than
    // the desktop's height: 800 gives 740 and 768 gives 708, but never under 420. From 840 up only
    // whole multiples are taken: 2160 has room for twice (1680) but not three times (2520). A
    // scale that is asked for is kept even where the desktop is too small, as 1260 on a height of
    // 800 shows.
    const Case cases[] = {
        {"Steam Deck", 1280, 800, 0, false, 740, 740, {0, 0, 740, 740}},
        {"common laptop", 1366, 768, 0, false, 708, 708, {0, 0, 708, 708}},
        {"full HD", 1920, 1080, 0, false, 840, 840, {0, 0, 840, 840}},
        {"QHD, too short for twice", 2560, 1440, 0, false, 840, 840, {0, 0, 840, 840}},
        {"4K", 3840, 2160, 0, false, 1680, 1680, {0, 0, 1680, 1680}},
        {"8K, four times at most", 7680, 4320, 0, false, 3360, 3360, {0, 0, 3360, 3360}},
        {"smaller than half the frame", 400, 300, 0, false, 420, 420, {0, 0, 420, 420}},
        {"unknown, as the dummy driver says", 0, 0, 0, false, 840, 840, {0, 0, 840, 840}},
        {"asked for 1.5", 1280, 800, 1.5, false, 1260, 1260, {0, 0, 1260, 1260}},
        {"asked for 0.5", 3840, 2160, 0.5, false, 420, 420, {0, 0, 420, 420}},
        {"fullscreen full HD", 1920, 1080, 0, true, 1920, 1080, {420, 0, 1080, 1080}},
        {"fullscreen Steam Deck", 1280, 800, 0, true, 1280, 800, {240, 0, 800, 800}},
        {"fullscreen standing upright", 800, 1280, 0, true, 800, 1280, {0, 240, 800, 800}},
    };
    for (const Case& c : cases) {
        // Fullscreen keeps the screen's own size and centres the largest square in it: on 1920 by
        // 1080, (1920 - 1080) / 2 = 420 is left at each side.
        const Presentation p = c.fullscreen ? fitFullscreen(c.width, c.height) : fitWindow(c.width, c.height, c.scale);
        EXPECT_EQ(c.windowWidth, p.width) << c.desktop;
        EXPECT_EQ(c.windowHeight, p.height) << c.desktop;
        EXPECT_EQ(c.frame.x, p.frame.x) << c.desktop;
        EXPECT_EQ(c.frame.y, p.frame.y) << c.desktop;
        EXPECT_EQ(c.frame.w, p.frame.w) << c.desktop;
        EXPECT_EQ(c.frame.h, p.frame.h) << c.desktop;
    }
}

// A frame of the title with its texts, and a surface to present it into.
class Scaling : public ::testing::Test {
protected:
    Game game{1};
    SDL_Surface* target = nullptr;

    void SetUp() override
    {
        game.colorPulse = 90;
        drawTitleScreen(game);
    }
    // SDL_FreeSurface() takes null, so this holds even if no frame was presented.
    void TearDown() override { SDL_FreeSurface(target); }

    void present(int width, int height, const SDL_Rect& where)
    {
        const SDL_PixelFormat* f = screen->format;
        target = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, f->Rmask, f->Gmask, f->Bmask, f->Amask);
        // A grey to recognise: a pixel that still has it afterwards was not written by the scaler.
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 7, 7, 7));
        scaleFrame(screen, target, where);
    }
};

TEST_F(Scaling, AtWholeMultiplesEachPixelBecomesASharpBlock)
{
    present(1680, 1680, {0, 0, 1680, 1680});
    int wrong = 0;
    // Odd steps reach both the even and the odd pixels of the doubled blocks.
    for (int y = 0; y < 1680; y += 7)
        for (int x = 0; x < 1680; x += 3)
            wrong += pixelAt(target, x, y) != pixelAt(screen, x / 2, y / 2);
    EXPECT_EQ(0, wrong);
}

TEST_F(Scaling, EnlargedByAFractionEachPixelIsTheNearestAndTheBarsStayUntouched)
{
    present(1920, 1080, {420, 0, 1080, 1080});
    int wrong = 0;
    for (int y = 0; y < 1080; y += 5)
        for (int x = 0; x < 1080; x += 3)
            wrong += pixelAt(target, 420 + x, y) != pixelAt(screen, (2 * x + 1) * 840 / 2160, (2 * y + 1) * 840 / 2160);
    EXPECT_EQ(0, wrong);
    // The columns just outside the frame, which covers 420 to 1499.
    EXPECT_EQ((Rgb{7, 7, 7}), pixelAt(target, 419, 500));
    EXPECT_EQ((Rgb{7, 7, 7}), pixelAt(target, 1500, 500));
}

// Shrunk, each pixel is the blend of the four under its middle, weighed by
// distance: the texts stay whole instead of losing every sixth column.
TEST_F(Scaling, ShrunkEachPixelBlendsItsNeighboursAsALinearFilterWould)
{
    for (int size : {700, 420}) {
        // Frees the surface of the size before, since present() overwrites the pointer; on the
        // first round it is still null.
        SDL_FreeSurface(target);
        present(size, size, {0, 0, static_cast<Uint16>(size), static_cast<Uint16>(size)});
        int worst = 0;
        for (int y = 0; y < size; y += 3)
            for (int x = 0; x < size; x += 2) {
                // The target pixel's middle, measured from the middles of source pixels. At 700, x
                // = 2 gives 2.5 * 1.2 - 0.5 = 2.5, half each of columns 2 and 3; at 420 all four
                // neighbours weigh the same.
                const double sx = std::max(0.0, (x + 0.5) * 840 / size - 0.5), sy = std::max(0.0, (y + 0.5) * 840 / size - 0.5);
                // 838 is the last column or row that still has a neighbour after it in a frame of
                // 840.
                const int x0 = std::min(static_cast<int>(sx), 838), y0 = std::min(static_cast<int>(sy), 838);
                const double fx = sx - x0, fy = sy - y0;
                const Rgb a = pixelAt(screen, x0, y0), b = pixelAt(screen, x0 + 1, y0);
                const Rgb c = pixelAt(screen, x0, y0 + 1), d = pixelAt(screen, x0 + 1, y0 + 1);
                auto mix = [&](Uint8 Rgb::*channel) {
                    const double top = a.*channel * (1 - fx) + b.*channel * fx;
                    const double bottom = c.*channel * (1 - fx) + d.*channel * fx;
                    return top * (1 - fy) + bottom * fy;
                };
                const Rgb got = pixelAt(target, x, y);
                for (Uint8 Rgb::*channel : {&Rgb::r, &Rgb::g, &Rgb::b})
                    worst = std::max(worst, static_cast<int>(std::lround(std::fabs(got.*channel - mix(channel)))));
            }
        EXPECT_LE(worst, 2) << size;
    }
}

}
