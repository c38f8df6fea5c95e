/*
 * Encodes packed RGB pixels as a PNG file in memory. Pixels become palette indices if the colours
 * allow, then the rows are filtered and deflated in several ways and the shortest result is kept.
 * The choice of palette fixes the bytes per pixel, the row length and the header, so these must
 * stay in step.
 */
#include "tools/media/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    // Highest byte first, the order PNG uses for its integers.
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    // The length counts the body alone, while the checksum below covers the type and body but not
    // the length.
    putU32(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putU32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties must go to a, then b, then c, because the decoder repeats this choice to undo the
    // filter.
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// One row filtered with PNG filter f (0 none, 1 left, 2 up, 3 average, 4 Paeth);
// bpp bytes a pixel, `above` the unfiltered row before it or null for the first.
void filterRow(int f, const uint8_t* row, const uint8_t* above, size_t bytes, int bpp, uint8_t* out)
{
    for (size_t i = 0; i < bytes; ++i) {
        // Neighbours outside the picture count as zero. Stepping back bpp bytes compares red with
        // red in RGB rows, and index with index in palette rows.
        const int a = i >= size_t(bpp) ? row[i - bpp] : 0, b = above ? above[i] : 0,
                  c = above && i >= size_t(bpp) ? above[i - bpp] : 0;
        int predicted = 0;
        if (f == 1) predicted = a;
        else if (f == 2) predicted = b;
        else if (f == 3) predicted = (a + b) / 2;
        else if (f == 4) predicted = paeth(a, b, c);
        // The difference wraps modulo 256, so 5 - 10 is stored as 251, and the decoder's wrapping
        // addition restores 5.
        out[i] = static_cast<uint8_t>(row[i] - predicted);
    }
}

// The rows with their filter bytes: one filter for all rows, or (-1) each row's
// own, the one whose bytes stray least from zero, the usual guess at what
// deflates best.
std::vector<uint8_t> filtered(const std::vector<uint8_t>& rows, int h, size_t bytes, int bpp, int plan)
{
    std::vector<uint8_t> out(static_cast<size_t>(h) * (bytes + 1)), trial(bytes);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rows.data() + y * bytes;
        const uint8_t* above = y > 0 ? row - bytes : nullptr;
        uint8_t* dst = out.data() + y * (bytes + 1);
        int best = plan;
        if (plan < 0) {
            long bestCost = -1;
            for (int f = 0; f < 5; ++f) {
                filterRow(f, row, above, bytes, bpp, trial.data());
                long cost = 0;
                // Bytes are weighed as signed distances from zero, so 251 costs 5, not 251.
                for (uint8_t v : trial) cost += v < 128 ? v : 256 - v;
                // The strict comparison leaves ties with the lower filter number.
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    best = f;
                }
            }
        }
        dst[0] = static_cast<uint8_t>(best);
        filterRow(best, row, above, bytes, bpp, dst + 1);
    }
    return out;
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& data, int strategy)
{
    z_stream z;
    // Zeroed allocator fields tell zlib to use its own default allocation.
    std::memset(&z, 0, sizeof z);
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, strategy);
    // Room for the worst case lets a single deflate call finish the stream; the buffer is cut to
    // the real length afterwards.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

// Expects rgb to hold w * h * 3 bytes, row after row from the top, with no padding.
std::vector<uint8_t> pngFile(int w, int h, const std::vector<uint8_t>& rgb)
{
    // A palette when the colours fit one, in the order they first appear.
    std::map<uint32_t, uint8_t> index;
    std::vector<uint8_t> palette, indexed;
    for (size_t i = 0; i + 2 < rgb.size() && index.size() <= 256; i += 3) {
        const uint32_t colour = (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
        auto found = index.find(colour);
        if (found == index.end()) {
            if (index.size() == 256) {
                // A 257th colour is entered only to push the size past 256, which rules the
                // palette out below; its index 0 is never used.
                index.emplace(colour, 0);
                break;
            }
            // The size is read before the insertion, so the first colour gets 0 and the last
            // possible one 255, which still fits a byte.
            found = index.emplace(colour, static_cast<uint8_t>(index.size())).first;
            palette.insert(palette.end(), rgb.begin() + i, rgb.begin() + i + 3);
        }
        indexed.push_back(found->second);
    }
    const bool usePalette = index.size() <= 256;
    const int bpp = usePalette ? 1 : 3;
    const size_t bytes = size_t(w) * bpp;
    // After an early break the indexed pixels are incomplete, so they are used only when the
    // palette holds.
    const std::vector<uint8_t>& rows = usePalette ? indexed : rgb;

    std::vector<uint8_t> best;
    // Six filter plans with two strategies each make twelve attempts, all of which decode to the
    // same pixels; on equal length the earlier one stays.
    for (int plan = -1; plan < 5; ++plan) {
        const std::vector<uint8_t> planned = filtered(rows, h, bytes, bpp, plan);
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED}) {
            std::vector<uint8_t> z = deflated(planned, strategy);
            if (best.empty() || z.size() < best.size()) best.swap(z);
        }
    }

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(w));
    putU32(header, static_cast<uint32_t>(h));
    // Eight bits a sample, then colour type 3 for a palette or 2 for RGB; the last zero means no
    // interlacing.
    header.insert(header.end(), {8, static_cast<uint8_t>(usePalette ? 3 : 2), 0, 0, 0});
    chunk(out, "IHDR", header);
    // The palette has to come before the image data that refers to it.
    if (usePalette) chunk(out, "PLTE", palette);
    chunk(out, "IDAT", best);
    chunk(out, "IEND", {});
    return out;
}
