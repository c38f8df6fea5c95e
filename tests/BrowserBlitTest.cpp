// The browser build draws with its own blits (web/Pixels.h). Each is held
// here against SDL 1.2's own on the game's real pictures: the same source,
// place and opacity must give the same pixels and the same rectangle back.
// The compatibility library (SDL 1.2 on SDL 2) rounds a blend its own way,
// a step apart at most; there a see-through blit may differ by that step.
#include "Support.h"

#include "window/SpriteMap.h"
#include "web/Pixels.h"

#include <algorithm>
#include <cstdlib>

namespace {

Pixels pixelsOf(SDL_Surface* surface)
{
    SDL_LockSurface(surface);
    Pixels pixels;
    pixels.at = static_cast<uint32_t*>(surface->pixels);
    pixels.w = surface->w;
    pixels.h = surface->h;
    pixels.pitch = surface->pitch / 4;
    pixels.clip = {surface->clip_rect.x, surface->clip_rect.y, surface->clip_rect.w, surface->clip_rect.h};
    SDL_UnlockSurface(surface);
    return pixels;
}

// The largest difference in any colour channel between two frames' pixels.
int largestDifference(SDL_Surface* a, SDL_Surface* b)
{
    int largest = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Rgb p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return largest;
}

// SDL 1.2 itself, rather than the compatibility library, which calls itself 1.2.50 or later.
bool classicSdl()
{
    return SDL_Linked_Version()->patch < 50;
}

uint32_t colourBits(const SDL_Surface* surface)
{
    const SDL_PixelFormat* f = surface->format;
    return f->Rmask | f->Gmask | f->Bmask;
}

class BrowserBlit : public ::testing::Test {
protected:
    SDL_Surface* bySdl = newScreenSurface();
    SDL_Surface* byPage = newScreenSurface();

    void SetUp() override { ASSERT_TRUE(bySdl && byPage && sprites && gui && background && titlescreen); }

    // Both frames start as the title picture, so that a blend has colours under it.
    void startFrames()
    {
        SDL_BlitSurface(titlescreen, nullptr, bySdl, nullptr);
        SDL_BlitSurface(titlescreen, nullptr, byPage, nullptr);
    }

    void TearDown() override
    {
        SDL_FreeSurface(bySdl);
        SDL_FreeSurface(byPage);
    }

    // The browser's blit of the picture, keyed as the game keys it, at an
    // opacity; gives the rectangle it drew.
    SDL_Rect blitByPage(SDL_Surface* picture, const SDL_Rect* part, int x, int y, Uint8 opacity)
    {
        const Pixels from = pixelsOf(picture), to = pixelsOf(byPage);
        OpaqueRuns runs;
        findOpaqueRuns(from, picture->format->colorkey, colourBits(picture), runs);
        Area asked = part ? Area{part->x, part->y, part->w, part->h} : Area{};
        Area source, place{x, y, 0, 0};
        if (clipBlit(from, part ? &asked : nullptr, to, source, place))
            blitPixels(from, source, &runs, opacity, to, place);
        SDL_Rect drawn;
        drawn.x = static_cast<Sint16>(place.x);
        drawn.y = static_cast<Sint16>(place.y);
        drawn.w = static_cast<Uint16>(place.w);
        drawn.h = static_cast<Uint16>(place.h);
        return drawn;
    }
};

TEST_F(BrowserBlit, KeyedPicturesLandAsSdlDrawsThemWholeClippedAndSeeThrough)
{
    const SDL_Rect ship = spriteShip(3);
    const SDL_Rect overTheSheetsCorner = {-5, -7, 40, 30};
    const SDL_Rect pastTheSheetsEnd = {static_cast<Sint16>(sprites->w - 20), 0, 60, 26};
    struct Case {
        const char* what;
        SDL_Surface** picture;
        const SDL_Rect* part;
        int x, y;
        Uint8 opacity;
    };
    const Case cases[] = {
        {"the ship", &sprites, &ship, 300, 300, 255},
        {"the ship past the left edge", &sprites, &ship, -10, 300, 255},
        {"the ship past the right edge", &sprites, &ship, 830, 300, 255},
        {"the ship past the top", &sprites, &ship, 300, -10, 255},
        {"the ship past the bottom", &sprites, &ship, 300, 830, 255},
        {"the ship past a corner", &sprites, &ship, -20, -20, 255},
        {"the ship off the screen", &sprites, &ship, 900, 300, 255},
        {"the ship nearly clear", &sprites, &ship, 300, 300, 1},
        {"the ship a third there", &sprites, &ship, 300, 300, 77},
        {"the ship half there", &sprites, &ship, 300, 300, 128},
        {"the ship mostly there", &sprites, &ship, 300, 300, 200},
        {"the ship all but there", &sprites, &ship, 300, 300, 254},
        {"the ship see-through past a corner", &sprites, &ship, 826, 826, 128},
        {"a part over the sheet's corner", &sprites, &overTheSheetsCorner, 100, 100, 255},
        {"a part past the sheet's end", &sprites, &pastTheSheetsEnd, 100, 100, 255},
        {"the HUD frame", &gui, nullptr, 0, 0, 255},
        {"the backdrop, moved with the ship", &background, nullptr, -417, -203, 255},
    };
    for (const Case& c : cases) {
        startFrames();
        SDL_Rect part = c.part ? *c.part : SDL_Rect{};
        drawSurfaceSeeThrough(c.x, c.y, *c.picture, bySdl, c.part ? &part : nullptr, c.opacity);
        const SDL_Rect byPageDrawn = blitByPage(*c.picture, c.part, c.x, c.y, c.opacity);
        if (c.opacity == 255 || classicSdl())
            EXPECT_EQ(0, differingPixels(bySdl, byPage)) << c.what;
        else
            EXPECT_LE(largestDifference(bySdl, byPage), 1) << c.what;
        // The rectangle SDL gives back, from the same blit again.
        SDL_Rect bySdlDrawn;
        bySdlDrawn.x = static_cast<Sint16>(c.x);
        bySdlDrawn.y = static_cast<Sint16>(c.y);
        bySdlDrawn.w = bySdlDrawn.h = 0;
        SDL_BlitSurface(*c.picture, c.part ? &part : nullptr, bySdl, &bySdlDrawn);
        EXPECT_EQ(bySdlDrawn.x, byPageDrawn.x) << c.what;
        EXPECT_EQ(bySdlDrawn.y, byPageDrawn.y) << c.what;
        EXPECT_EQ(bySdlDrawn.w, byPageDrawn.w) << c.what;
        EXPECT_EQ(bySdlDrawn.h, byPageDrawn.h) << c.what;
    }
}

TEST_F(BrowserBlit, BlitsAndFillsKeepInsideTheDestinationsClip)
{
    startFrames();
    const SDL_Rect clip = {200, 150, 300, 250};
    SDL_SetClipRect(bySdl, &clip);
    SDL_SetClipRect(byPage, &clip);
    const SDL_Rect ship = spriteShip(0);
    SDL_Rect bySdlDrawn = {190, 390, 0, 0};
    SDL_Rect part = ship;
    SDL_BlitSurface(sprites, &part, bySdl, &bySdlDrawn);
    const SDL_Rect byPageDrawn = blitByPage(sprites, &ship, 190, 390, 255);
    EXPECT_EQ(bySdlDrawn.x, byPageDrawn.x);
    EXPECT_EQ(bySdlDrawn.y, byPageDrawn.y);
    EXPECT_EQ(bySdlDrawn.w, byPageDrawn.w);
    EXPECT_EQ(bySdlDrawn.h, byPageDrawn.h);

    const Uint32 red = SDL_MapRGB(bySdl->format, 200, 30, 10);
    SDL_Rect bySdlFill = {450, 100, 100, 100};
    SDL_FillRect(bySdl, &bySdlFill, red);
    Area byPageFill = {450, 100, 100, 100};
    EXPECT_TRUE(fillPixels(pixelsOf(byPage), byPageFill, red));
    EXPECT_EQ(bySdlFill.x, byPageFill.x);
    EXPECT_EQ(bySdlFill.y, byPageFill.y);
    EXPECT_EQ(bySdlFill.w, byPageFill.w);
    EXPECT_EQ(bySdlFill.h, byPageFill.h);
    Area outside = {0, 0, 100, 100};
    EXPECT_FALSE(fillPixels(pixelsOf(byPage), outside, red));
    EXPECT_EQ(0, differingPixels(bySdl, byPage));
}

}
