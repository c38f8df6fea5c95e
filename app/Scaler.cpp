#include "app/Scaler.h"

#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

Uint32* rowOf(SDL_Surface* surface, int y)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
}

// Each source pixel a k × k block.
void scaleWhole(SDL_Surface* frame, SDL_Surface* target, const SDL_Rect& where, int k)
{
    for (int y = 0; y < frame->h; ++y) {
        const Uint32* in = rowOf(frame, y);
        Uint32* out = rowOf(target, where.y + y * k) + where.x;
        int x = 0;
#ifdef __SSE2__
        // Twice, the commonest multiple: four pixels doubled into eight at a time.
        if (k == 2)
            for (; x + 4 <= frame->w; x += 4) {
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(four, four));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(four, four));
            }
#endif
        for (Uint32* o = out + k * x; x < frame->w; ++x)
            for (int i = 0; i < k; ++i)
                *o++ = in[x];
        for (int i = 1; i < k; ++i)
            std::memcpy(rowOf(target, where.y + y * k + i) + where.x, out, where.w * sizeof(Uint32));
    }
}

// The source pixel under each output pixel's middle; a source row that lands
// on several output rows is gathered once and copied.
void scaleNearest(SDL_Surface* frame, SDL_Surface* target, const SDL_Rect& where)
{
    static std::vector<int> column;
    column.resize(where.w);
    for (int x = 0; x < where.w; ++x)
        column[x] = static_cast<int>((2 * x + 1) * static_cast<long>(frame->w) / (2 * where.w));
    int gathered = -1;
    Uint32* last = nullptr;
    for (int y = 0; y < where.h; ++y) {
        const int sourceRow = static_cast<int>((2 * y + 1) * static_cast<long>(frame->h) / (2 * where.h));
        Uint32* out = rowOf(target, where.y + y) + where.x;
        if (sourceRow == gathered) {
            std::memcpy(out, last, where.w * sizeof(Uint32));
            continue;
        }
        const Uint32* in = rowOf(frame, sourceRow);
        for (int x = 0; x < where.w; ++x)
            out[x] = in[column[x]];
        gathered = sourceRow;
        last = out;
    }
}

// Where an output pixel's middle falls between two source pixels, and how
// far toward the second, in 256ths.
struct Tap {
    int first;
    Uint32 weight;
};

void buildTaps(std::vector<Tap>& taps, int outputSize, int sourceSize)
{
    taps.resize(outputSize);
    for (int i = 0; i < outputSize; ++i) {
        // In 256ths of a source pixel: (i + ½) × source / output − ½.
        long position = ((2L * i + 1) * sourceSize * 256) / (2L * outputSize) - 128;
        if (position < 0)
            position = 0;
        int first = static_cast<int>(position >> 8);
        Uint32 weight = static_cast<Uint32>(position & 255);
        if (first >= sourceSize - 1) {
            first = sourceSize - 2;
            weight = 256;
        }
        taps[i] = {first, weight};
    }
}

// Blends two pixels a weight of 256ths toward the second, rounded, two
// channels at a time.
inline Uint32 blend(Uint32 a, Uint32 b, Uint32 weight)
{
    const Uint32 keep = 256 - weight;
    const Uint32 half = 0x00800080;
    const Uint32 redBlue = (((a & 0x00ff00ff) * keep + (b & 0x00ff00ff) * weight + half) >> 8) & 0x00ff00ff;
    const Uint32 greenTop = (((a >> 8) & 0x00ff00ff) * keep + ((b >> 8) & 0x00ff00ff) * weight + half) & 0xff00ff00;
    return redBlue | greenTop;
}

// Two rows blended into one, a weight of 256ths toward the lower.
void blendRows(const Uint32* upper, const Uint32* lower, Uint32 weight, Uint32* out, int width)
{
    int x = 0;
#ifdef __SSE2__
    // Four pixels at a time, each channel widened to 16 bits.
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
    const __m128i toward = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    for (; x + 4 <= width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
        const __m128i low = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), toward)),
                          half),
            8);
        const __m128i high = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), toward)),
                          half),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x)
        out[x] = blend(upper[x], lower[x], weight);
}

// Each output pixel blended from the two pixels of a row under its middle.
void blendAcross(const Uint32* row, const std::vector<Tap>& taps, Uint32* out, int width)
{
    int x = 0;
#ifdef __SSE2__
    // Two output pixels at a time: their left and right source pixels side
    // by side, each channel widened to 16 bits and weighed.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i whole = _mm_set1_epi16(256);
    for (; x + 2 <= width; x += 2) {
        const Tap& t0 = taps[x];
        const Tap& t1 = taps[x + 1];
        const __m128i lefts = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[t0.first])),
                               _mm_cvtsi32_si128(static_cast<int>(row[t1.first]))),
            zero);
        const __m128i rights = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[t0.first + 1])),
                               _mm_cvtsi32_si128(static_cast<int>(row[t1.first + 1]))),
            zero);
        const __m128i toward = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(t0.weight)),
                                                  _mm_set1_epi16(static_cast<short>(t1.weight)));
        const __m128i blended = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(lefts, _mm_sub_epi16(whole, toward)),
                                        _mm_mullo_epi16(rights, toward)),
                          half),
            8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(blended, zero));
    }
#endif
    for (; x < width; ++x)
        out[x] = blend(row[taps[x].first], row[taps[x].first + 1], taps[x].weight);
}

// Linear in both directions: rows first, into one row of the frame's width,
// then along it.
void scaleSmooth(SDL_Surface* frame, SDL_Surface* target, const SDL_Rect& where)
{
    static std::vector<Tap> across, down;
    static std::vector<Uint32> between;
    buildTaps(across, where.w, frame->w);
    buildTaps(down, where.h, frame->h);
    between.resize(frame->w);
    for (int y = 0; y < where.h; ++y) {
        blendRows(rowOf(frame, down[y].first), rowOf(frame, down[y].first + 1), down[y].weight, between.data(),
                  frame->w);
        blendAcross(between.data(), across, rowOf(target, where.y + y) + where.x, where.w);
    }
}

}

void scaleFrame(SDL_Surface* frame, SDL_Surface* target, const SDL_Rect& where)
{
    SDL_LockSurface(frame);
    SDL_LockSurface(target);
    if (where.w % frame->w == 0 && where.h == where.w * frame->h / frame->w)
        scaleWhole(frame, target, where, where.w / frame->w);
    else if (where.w > frame->w)
        scaleNearest(frame, target, where);
    else
        scaleSmooth(frame, target, where);
    SDL_UnlockSurface(target);
    SDL_UnlockSurface(frame);
}
