#include "core/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool readWholeFile(std::FILE* in, size_t limit, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    size_t got;
    while (bytes.size() <= limit && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, got);
    return !std::ferror(in) && bytes.size() <= limit;
}

bool readWholeFile(const std::string& path, size_t limit, std::string& bytes)
{
    bytes.clear();
    std::FILE* in = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    const bool read = readWholeFile(in, limit, bytes);
    std::fclose(in);
    return read;
}

bool writeAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t wrote = write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        bytes += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

std::string partialPath(const std::string& path)
{
    return path + "." + std::to_string(getpid()) + ".partial";
}

bool syncToDisk(int fd)
{
#ifdef __EMSCRIPTEN__
    // The browser's files live in memory, and the page writes them through to
    // its lasting storage once told they changed (userFilesChanged); its
    // fsync would write every file through, waiting in the middle of a frame.
    (void)fd;
    return true;
#else
    return fsync(fd) == 0 || errno == EINVAL;
#endif
}

namespace {

// A rename lasts once the folder that holds the name has reached the disk:
// asked for after each, though a rename made stands whatever it answers. In
// the browser the files live in memory until the page writes them through
// (see syncToDisk).
void syncFolderOf(const std::string& path)
{
#ifdef __EMSCRIPTEN__
    (void)path;
#else
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
#endif
}

}

bool writeWholeFile(const std::string& path, const std::string& bytes, bool lasting)
{
    const std::string partial = partialPath(path);
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Each step stops at the first that fails, and says why; a file whose
    // close fails may not hold what was written to it.
    bool written = writeAll(fd, bytes.data(), bytes.size()) && (!lasting || syncToDisk(fd));
    int why = errno;
    if (close(fd) != 0 && written) {
        written = false;
        why = errno;
    }
    if (written && rename(partial.c_str(), path.c_str()) == 0) {
        if (lasting)
            syncFolderOf(path);
        return true;
    }
    if (written)
        why = errno;
    // Said why before the leftover goes.
    unlink(partial.c_str());
    errno = why;
    return false;
}

bool renameWhole(const std::string& from, const std::string& to)
{
    if (rename(from.c_str(), to.c_str()) != 0)
        return false;
    syncFolderOf(to);
    return true;
}
