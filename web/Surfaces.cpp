// The browser's SDL surfaces, in place of emscripten's, which keep each
// surface on a canvas of its own and make every blit one of the browser's
// drawing calls. Here a surface is plain 32-bit pixels in the program's own
// memory, drawn into as the desktop's SDL 1.2 draws (web/Pixels.h), and a
// flip hands the page's canvas the finished frame in one call. The screen's
// pixels are laid out as the canvas takes them, red first, with the byte a
// pixel leaves unused set, which the canvas reads as opaque. The events, the
// pad, the sound and the font's files stay emscripten's.
#include "web/Pixels.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <new>

extern "C" {
// The page's side (library_zozeroz.js): the canvas as the screen's size,
// a finished frame into it, and a failure's words for SDL_GetError.
void zozerozOpenCanvas(int width, int height);
void zozerozShowFrame(const void* pixels, int width, int height);
void zozerozSetError(const char* message);
SDL_Surface* zozerozCanvasSurface(int width, int height);
}

namespace {

// What a surface keeps beside SDL's own fields: its colour key, its
// opacity, and its keyed runs, found again once its pixels or key change.
struct Keying {
    bool keyed = false;
    uint32_t key = 0;
    uint8_t opacity = SDL_ALPHA_OPAQUE;
    bool runsStale = true;
    OpaqueRuns runs;
};

SDL_Surface* videoSurface = nullptr;

Keying& keyingOf(SDL_Surface* surface)
{
    return *reinterpret_cast<Keying*>(surface->map);
}

uint32_t colourBits(const SDL_PixelFormat* format)
{
    return format->Rmask | format->Gmask | format->Bmask;
}

// The bits a format without alpha leaves unused, kept set: the canvas reads
// them as the pixel's opacity.
uint32_t unusedBits(const SDL_PixelFormat* format)
{
    return format->Amask ? 0 : ~colourBits(format);
}

// Where a mask's lowest bit is, and how many of its eight bits it lacks.
void describeMask(uint32_t mask, Uint8& shift, Uint8& loss)
{
    shift = 0;
    loss = 8;
    if (!mask)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        --loss;
    }
}

Pixels pixelsOf(const SDL_Surface* surface)
{
    Pixels pixels;
    pixels.at = static_cast<uint32_t*>(surface->pixels);
    pixels.w = surface->w;
    pixels.h = surface->h;
    pixels.pitch = surface->pitch / 4;
    const SDL_Rect& clip = surface->clip_rect;
    pixels.clip = {clip.x, clip.y, clip.w, clip.h};
    return pixels;
}

// A surface's pixels are about to change: its runs are found again before its next keyed blit.
void touched(SDL_Surface* surface)
{
    keyingOf(surface).runsStale = true;
}

// A surface's runs, brought up to date; none where it has no key.
const OpaqueRuns* runsOf(SDL_Surface* surface)
{
    Keying& keying = keyingOf(surface);
    if (!keying.keyed)
        return nullptr;
    if (keying.runsStale) {
        findOpaqueRuns(pixelsOf(surface), keying.key, colourBits(surface->format), keying.runs);
        keying.runsStale = false;
    }
    return &keying.runs;
}

// One pixel of one format in another, through the colours' masks.
uint32_t convertPixel(uint32_t pixel, const SDL_PixelFormat* from, const SDL_PixelFormat* to)
{
    const Uint8 r = static_cast<Uint8>((pixel & from->Rmask) >> from->Rshift << from->Rloss);
    const Uint8 g = static_cast<Uint8>((pixel & from->Gmask) >> from->Gshift << from->Gloss);
    const Uint8 b = static_cast<Uint8>((pixel & from->Bmask) >> from->Bshift << from->Bloss);
    return SDL_MapRGB(to, r, g, b);
}

}

extern "C" {

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 Rmask, Uint32 Gmask,
                                  Uint32 Bmask, Uint32 Amask)
{
    if (depth != 32 || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        zozerozSetError("only 32-bit surfaces of 1 to 16384 pixels a side are drawn in the browser");
        return nullptr;
    }
    SDL_Surface* surface = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
    SDL_PixelFormat* format = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
    void* pixels = std::malloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    Keying* keying = new (std::nothrow) Keying;
    if (!surface || !format || !pixels || !keying) {
        std::free(surface);
        std::free(format);
        std::free(pixels);
        delete keying;
        zozerozSetError("out of memory for a surface");
        return nullptr;
    }
    format->BitsPerPixel = 32;
    format->BytesPerPixel = 4;
    format->Rmask = Rmask;
    format->Gmask = Gmask;
    format->Bmask = Bmask;
    format->Amask = Amask;
    describeMask(Rmask, format->Rshift, format->Rloss);
    describeMask(Gmask, format->Gshift, format->Gloss);
    describeMask(Bmask, format->Bshift, format->Bloss);
    describeMask(Amask, format->Ashift, format->Aloss);
    format->refcount = 1;
    surface->flags = flags & ~(SDL_SRCCOLORKEY | SDL_SRCALPHA);
    surface->format = format;
    surface->w = width;
    surface->h = height;
    surface->pitch = width * 4;
    surface->pixels = pixels;
    surface->clip_rect = {0, 0, width, height};
    surface->map = reinterpret_cast<SDL_BlitMap*>(keying);
    surface->refcount = 1;
    // A new surface is black, and opaque where the canvas will read it.
    Area all{0, 0, width, height};
    fillPixels(pixelsOf(surface), all, SDL_MapRGB(format, 0, 0, 0));
    return surface;
}

void SDL_FreeSurface(SDL_Surface* surface)
{
    if (!surface || surface == videoSurface || --surface->refcount > 0)
        return;
    delete &keyingOf(surface);
    std::free(surface->pixels);
    std::free(surface->format);
    std::free(surface);
}

SDL_Surface* SDL_ConvertSurface(SDL_Surface* source, SDL_PixelFormat* format, Uint32 flags)
{
    SDL_Surface* converted = SDL_CreateRGBSurface(flags, source->w, source->h, format->BitsPerPixel, format->Rmask,
                                                  format->Gmask, format->Bmask, format->Amask);
    if (!converted)
        return nullptr;
    const Pixels from = pixelsOf(source), to = pixelsOf(converted);
    const bool same = source->format->Rmask == format->Rmask && source->format->Gmask == format->Gmask &&
                      source->format->Bmask == format->Bmask;
    const uint32_t unused = unusedBits(format);
    for (int y = 0; y < from.h; ++y) {
        const uint32_t* in = from.row(y);
        uint32_t* out = to.row(y);
        for (int x = 0; x < from.w; ++x)
            out[x] = same ? in[x] | unused : convertPixel(in[x], source->format, format);
    }
    return converted;
}

SDL_Surface* SDL_DisplayFormat(SDL_Surface* surface)
{
    if (!videoSurface) {
        zozerozSetError("no screen to convert a picture for");
        return nullptr;
    }
    return SDL_ConvertSurface(surface, videoSurface->format, 0);
}

// (Kept for the page's script, which keys the texts it renders.)
EMSCRIPTEN_KEEPALIVE int SDL_SetColorKey(SDL_Surface* surface, int flag, Uint32 key)
{
    Keying& keying = keyingOf(surface);
    keying.keyed = (flag & SDL_SRCCOLORKEY) != 0;
    keying.key = key;
    keying.runsStale = true;
    surface->flags = keying.keyed ? surface->flags | SDL_SRCCOLORKEY : surface->flags & ~SDL_SRCCOLORKEY;
    return 0;
}

int SDL_SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 alpha)
{
    const bool seeThrough = (flag & SDL_SRCALPHA) != 0;
    keyingOf(surface).opacity = seeThrough ? alpha : SDL_ALPHA_OPAQUE;
    surface->flags = seeThrough ? surface->flags | SDL_SRCALPHA : surface->flags & ~SDL_SRCALPHA;
    return 0;
}

int SDL_UpperBlit(SDL_Surface* source, const SDL_Rect* sourceRect, SDL_Surface* destination, SDL_Rect* destinationRect)
{
    // A picture that failed to load is simply not drawn.
    if (!source || !destination) {
        zozerozSetError("a blit of no surface");
        return -1;
    }
    const Pixels from = pixelsOf(source), to = pixelsOf(destination);
    Area asked, part, place;
    if (sourceRect)
        asked = {sourceRect->x, sourceRect->y, sourceRect->w, sourceRect->h};
    if (destinationRect)
        place = {destinationRect->x, destinationRect->y, 0, 0};
    const bool drawn = clipBlit(from, sourceRect ? &asked : nullptr, to, part, place);
    if (destinationRect)
        *destinationRect = {place.x, place.y, place.w, place.h};
    if (!drawn)
        return 0;
    blitPixels(from, part, runsOf(source), keyingOf(source).opacity, to, place);
    touched(destination);
    return 0;
}

int SDL_FillRect(SDL_Surface* destination, const SDL_Rect* rect, Uint32 colour)
{
    const SDL_Rect& clip = destination->clip_rect;
    Area area = rect ? Area{rect->x, rect->y, rect->w, rect->h} : Area{clip.x, clip.y, clip.w, clip.h};
    if (fillPixels(pixelsOf(destination), area, colour))
        touched(destination);
    return 0;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b)
{
    return (static_cast<Uint32>(r >> format->Rloss) << format->Rshift) |
           (static_cast<Uint32>(g >> format->Gloss) << format->Gshift) |
           (static_cast<Uint32>(b >> format->Bloss) << format->Bshift) | format->Amask | unusedBits(format);
}

// The pixels are always in memory; whoever locks a surface may write them.
int SDL_LockSurface(SDL_Surface* surface)
{
    ++surface->locked;
    touched(surface);
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* surface)
{
    if (surface->locked > 0)
        --surface->locked;
}

// The screen: the page's canvas at the size asked for, with a frame of the
// same size in memory that each flip puts into it.
SDL_Surface* SDL_SetVideoMode(int width, int height, int, Uint32)
{
    zozerozOpenCanvas(width, height);
    if (videoSurface && (videoSurface->w != width || videoSurface->h != height)) {
        SDL_Surface* old = videoSurface;
        videoSurface = nullptr;
        SDL_FreeSurface(old);
    }
    if (!videoSurface)
        videoSurface = zozerozCanvasSurface(width, height);
    return videoSurface;
}

SDL_Surface* SDL_GetVideoSurface()
{
    return videoSurface;
}

int SDL_Flip(SDL_Surface* surface)
{
    if (surface != videoSurface) {
        zozerozSetError("only the screen is shown");
        return -1;
    }
    zozerozShowFrame(surface->pixels, surface->w, surface->h);
    return 0;
}

// A surface laid out as the canvas takes pixels, red first: the screen's,
// and, for the page's script to write the pixels of, a loaded picture's or a
// rendered text's.
EMSCRIPTEN_KEEPALIVE SDL_Surface* zozerozCanvasSurface(int width, int height)
{
    return SDL_CreateRGBSurface(0, width, height, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0);
}

}
