#include "web/Pixels.h"

#include <algorithm>
#include <cstring>

namespace {

// A pixel of the source over one of the destination at an opacity, each of
// its four bytes on its own, as SDL 1.2 blends a keyed surface: the
// difference scaled by the opacity and rounded up, over 256. A byte both
// pixels share (the unused one) stays as it is.
inline uint32_t blend(uint32_t source, uint32_t destination, int opacity)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int s = static_cast<int>((source >> shift) & 0xff);
        const int d = static_cast<int>((destination >> shift) & 0xff);
        out |= static_cast<uint32_t>(d + (((s - d) * opacity + 255) >> 8)) << shift;
    }
    return out;
}

// Draws `count` pixels of a row at an opacity: copied at 255, blended below.
inline void drawSpan(const uint32_t* in, uint32_t* out, int count, int opacity)
{
    if (opacity == 255) {
        std::memmove(out, in, static_cast<std::size_t>(count) * sizeof(uint32_t));
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = blend(in[i], out[i], opacity);
}

// One axis of a blit, clipped as SDL_UpperBlit clips it: the asked part of
// the source to the source's extent, then where it lands to the clip's span,
// the source's start moving with the landing place.
void clipAxis(bool asked, int extent, int clipStart, int clipLength, int& start, int& length, int& at)
{
    if (asked) {
        if (start < 0) {
            length += start;
            at -= start;
            start = 0;
        }
        length = std::min(length, extent - start);
    }
    if (const int cut = clipStart - at; cut > 0) {
        length -= cut;
        at += cut;
        start += cut;
    }
    if (const int cut = at + length - clipStart - clipLength; cut > 0)
        length -= cut;
}

}

void findOpaqueRuns(const Pixels& picture, uint32_t key, uint32_t rgb, OpaqueRuns& found)
{
    found.rowStart.clear();
    found.runs.clear();
    key &= rgb;
    for (int y = 0; y < picture.h; ++y) {
        found.rowStart.push_back(static_cast<int>(found.runs.size()));
        const uint32_t* row = picture.row(y);
        for (int x = 0; x < picture.w;) {
            while (x < picture.w && (row[x] & rgb) == key)
                ++x;
            const int begin = x;
            while (x < picture.w && (row[x] & rgb) != key)
                ++x;
            if (x > begin)
                found.runs.push_back({begin, x});
        }
    }
    found.rowStart.push_back(static_cast<int>(found.runs.size()));
}

bool clipBlit(const Pixels& source, const Area* asked, const Pixels& destination, Area& from, Area& to)
{
    from = asked ? *asked : Area{0, 0, source.w, source.h};
    clipAxis(asked != nullptr, source.w, destination.clip.x, destination.clip.w, from.x, from.w, to.x);
    clipAxis(asked != nullptr, source.h, destination.clip.y, destination.clip.h, from.y, from.h, to.y);
    const bool drawn = from.w > 0 && from.h > 0;
    to.w = drawn ? from.w : 0;
    to.h = drawn ? from.h : 0;
    return drawn;
}

void blitPixels(const Pixels& source, const Area& from, const OpaqueRuns* runs, uint8_t opacity,
                const Pixels& destination, const Area& to)
{
    const int left = from.x, right = from.x + from.w;
    for (int y = 0; y < from.h; ++y) {
        const uint32_t* in = source.row(from.y + y);
        uint32_t* out = destination.row(to.y + y) + to.x - left;
        if (!runs) {
            drawSpan(in + left, out + left, from.w, opacity);
            continue;
        }
        const OpaqueRun* first = runs->runs.data() + runs->rowStart[from.y + y];
        const OpaqueRun* last = runs->runs.data() + runs->rowStart[from.y + y + 1];
        first = std::partition_point(first, last, [left](const OpaqueRun& run) { return run.end <= left; });
        for (const OpaqueRun* run = first; run != last && run->begin < right; ++run) {
            const int begin = std::max(run->begin, left), end = std::min(run->end, right);
            drawSpan(in + begin, out + begin, end - begin, opacity);
        }
    }
}

bool fillPixels(const Pixels& destination, Area& area, uint32_t colour)
{
    const Area& clip = destination.clip;
    const int left = std::max(area.x, clip.x), right = std::min(area.x + area.w, clip.x + clip.w);
    const int top = std::max(area.y, clip.y), bottom = std::min(area.y + area.h, clip.y + clip.h);
    area = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    if (area.w == 0 || area.h == 0)
        return false;
    for (int y = area.y; y < area.y + area.h; ++y)
        std::fill_n(destination.row(y) + area.x, area.w, colour);
    return true;
}
