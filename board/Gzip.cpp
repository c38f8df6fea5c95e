#include "board/Gzip.h"

#include <zlib.h>

#include <climits>
#include <stdexcept>

namespace {

// A zlib stream that reads gzip alone, ended however its use ends.
class GzipStream {
public:
    GzipStream()
    {
        // 16 more window bits ask for gzip's header and trailer, not zlib's.
        if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
            throw std::runtime_error("zlib could not begin to decompress an upload");
    }
    ~GzipStream() { inflateEnd(&stream); }
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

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
    GzipStream gzip;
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
