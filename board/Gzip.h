#pragma once

#include <cstddef>
#include <string>

// What a gzip-compressed upload held: all of it, more than the board takes,
// or no gzip it can read.
enum class Inflated { whole, tooLarge, broken };

// Decompresses an upload sent with "Content-Encoding: gzip" into `out`, a
// piece at a time, and stops as soon as it would hold more than `limit`
// bytes: a small body that would grow without end costs no more than that.
Inflated inflateGzip(const std::string& compressed, size_t limit, std::string& out);

// The bytes gzip-compressed, as the board keeps its replays: a replay's
// lines repeat, and shrink to a third or less.
std::string deflateGzip(const std::string& plain);
