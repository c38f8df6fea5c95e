#pragma once

#include <cstdio>
#include <string>

// Files read and written whole.

// Reads the stream to its end into `bytes`, but no further than one byte past
// `limit`: false when it cannot be read or holds more than `limit` bytes
// (then `bytes` is longer than the limit, which tells the two apart).
bool readWholeFile(std::FILE* in, size_t limit, std::string& bytes);

// Writes the bytes as the file at `path`, whole or not at all: they go to a
// neighbouring file first, which takes the name once it is complete, so a
// crash or a full disk never leaves half a file where a good one was. False,
// with errno saying why, when it cannot.
bool writeWholeFile(const std::string& path, const std::string& bytes);
