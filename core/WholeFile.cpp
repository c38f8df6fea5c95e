/*
 * Moves whole files between disk and memory, with a cap on reading and a rename as the last step
 * of writing.
 */
#include "core/WholeFile.h"

#include <cerrno>

bool readWholeFile(std::FILE* in, size_t limit, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    size_t got;
    while (bytes.size() <= limit && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, got);
    return !std::ferror(in) && bytes.size() <= limit;
}

bool writeWholeFile(const std::string& path, const std::string& bytes)
{
    const std::string partial = path + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closing flushes what is still buffered, so a full disk may show only here. It stands before
    // the && so the stream is closed even after a failed write.
    if (out)
        written = std::fclose(out) == 0 && written;
    written = written && std::rename(partial.c_str(), path.c_str()) == 0;
    if (!written) {
        // Said why before the leftover goes.
        const int why = errno;
        std::remove(partial.c_str());
        errno = why;
    }
    return written;
}
