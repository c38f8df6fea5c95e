#include "board/Gzip.h"

#include <zlib.h>

#include <climits>
#include <stdexcept>

namespace {

// 16 more window bits ask zlib for gzip's header and trailer, not its own.
constexpr int gzipWindow = 16 + MAX_WBITS;

// A zlib stream that reads gzip alone, ended however its use ends.
class GzipReader {
public:
    GzipReader()
    {
        if (inflateInit2(&stream, gzipWindow) != Z_OK)
            throw std::runtime_error("zlib could not begin to decompress an upload");
    }
    ~GzipReader() { inflateEnd(&stream); }
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;

    z_stream stream = {};
};

// A zlib stream that writes gzip at zlib's fastest: a replay's lines repeat
// so much that its tighter settings, at two or three times the time, take
// off a fifth more at most.
class GzipWriter {
public:
    GzipWriter()
    {
        if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, gzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("zlib could not begin to compress a replay");
    }
    ~GzipWriter() { deflateEnd(&stream); }
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;

    z_stream stream = {};
};

}

Inflated inflateGzip(const std::string& compressed, size_t limit, std::string& out)
{
    out.clear();
    if (compressed.size() > UINT_MAX)
        return Inflated::tooLarge;
    // Room for the most it may hold at once, rather than twice as much as it grows by doubling.
    out.reserve(limit);
    GzipReader gzip;
    z_stream& z = gzip.stream;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    char piece[1 << 16];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof piece;
        const int result = inflate(&z, Z_NO_FLUSH);
        const size_t made = sizeof piece - z.avail_out;
        if (made > limit - out.size())
            return Inflated::tooLarge;
        out.append(piece, made);
        if (result == Z_STREAM_END)
            // One gzip member makes the body: anything after it is no part of the replay.
            return z.avail_in == 0 ? Inflated::whole : Inflated::broken;
        // Out of input before the stream's end: the body was cut short.
        if (result != Z_OK || (made == 0 && z.avail_in == 0))
            return Inflated::broken;
    }
}

std::string deflateGzip(const std::string& plain)
{
    if (plain.size() > UINT_MAX)
        throw std::length_error("a replay too large to compress");
    GzipWriter gzip;
    z_stream& z = gzip.stream;
    std::string out(deflateBound(&z, static_cast<uLong>(plain.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // The bound holds all of it, so one call finishes the stream.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("zlib could not compress a replay");
    out.resize(z.total_out);
    return out;
}
