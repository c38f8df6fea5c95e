// libzozeroz-test-failing-writes.so: stands in front of the C library's calls
// that put a file on the disk (open to write, write, pwrite, writev, fsync,
// fdatasync, close, rename), preloaded into a real program or linked into a
// test, and makes one of them fail, as a full disk, a failing disk or a
// killed process would.
//
// Only calls on files under $FAILWRITES_UNDER count, and only while the file
// $FAILWRITES_CONTROL holds "SERIAL AT HOW": AT is the counted call to fail,
// from 1 (0 fails every one), and HOW one of
//     enospc  the call fails as on a full disk (ENOSPC);
//     eio     it fails as on a failing disk (EIO), a close after closing;
//     short   a write takes half its bytes, as the system may;
//     kill    the process is killed as it makes the call;
//     count   nothing fails.
// The count starts again whenever the control file's text changes, and the
// calls counted so far are kept in $FAILWRITES_TALLY, for a test to know how
// many calls a save makes.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// What the counted call is to do.
enum class Outcome { pass, fail, shortWrite };

std::mutex guard;
std::string controlText;
long counted = 0;

template <typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool under(const std::string& path)
{
    const char* folder = std::getenv("FAILWRITES_UNDER");
    if (!folder || !folder[0])
        return false;
    const size_t length = std::strlen(folder);
    return path.compare(0, length, folder) == 0 && (path.size() == length || path[length] == '/');
}

bool fdUnder(int fd)
{
    if (!std::getenv("FAILWRITES_UNDER"))
        return false;
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t got = readlink(link, target, sizeof target - 1);
    return got > 0 && under(std::string(target, static_cast<size_t>(got)));
}

std::string readControl()
{
    const char* path = std::getenv("FAILWRITES_CONTROL");
    std::string text;
    const int fd = path ? static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC)) : -1;
    if (fd < 0)
        return text;
    char buffer[128];
    ssize_t got;
    while ((got = syscall(SYS_read, fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    syscall(SYS_close, fd);
    return text;
}

void writeTally(long calls)
{
    const char* path = std::getenv("FAILWRITES_TALLY");
    if (!path)
        return;
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, 0644));
    if (fd < 0)
        return;
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%ld\n", calls);
    syscall(SYS_write, fd, line, n);
    syscall(SYS_close, fd);
}

// Counts a call on a file under the folder and says what it is to do; errno
// is set for a failure, and a call that is to be killed never returns.
Outcome take()
{
    const int saved = errno;
    const std::lock_guard<std::mutex> lock(guard);
    const std::string text = readControl();
    if (text != controlText) {
        controlText = text;
        counted = 0;
    }
    long serial = 0, at = -1;
    char how[16] = "";
    if (text.empty() || std::sscanf(text.c_str(), "%ld %ld %15s", &serial, &at, how) != 3) {
        errno = saved;
        return Outcome::pass;
    }
    ++counted;
    writeTally(counted);
    errno = saved;
    if (at != 0 && at != counted)
        return Outcome::pass;
    if (std::strcmp(how, "kill") == 0)
        kill(getpid(), SIGKILL);
    if (std::strcmp(how, "short") == 0)
        return Outcome::shortWrite;
    if (std::strcmp(how, "enospc") == 0 || std::strcmp(how, "eio") == 0) {
        errno = how[1] == 'n' ? ENOSPC : EIO;
        return Outcome::fail;
    }
    return Outcome::pass;
}

// What a write of `size` bytes is to do, and how many bytes it may take.
Outcome takeWrite(int fd, size_t& size)
{
    if (!fdUnder(fd))
        return Outcome::pass;
    const Outcome outcome = take();
    if (outcome == Outcome::shortWrite && size > 1)
        size /= 2;
    return outcome;
}

bool writesTo(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

int openCounted(const char* name, const char* path, int flags, mode_t mode)
{
    using Open = int (*)(const char*, int, ...);
    static const Open realOpen = real<Open>(name);
    if (path && writesTo(flags) && under(path) && take() == Outcome::fail)
        return -1;
    return realOpen(path, flags, mode);
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openCounted("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openCounted("open64", path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (takeWrite(fd, size) == Outcome::fail)
        return -1;
    return realWrite(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    static const auto realPwrite = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (takeWrite(fd, size) == Outcome::fail)
        return -1;
    return realPwrite(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at)
{
    static const auto realPwrite = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (takeWrite(fd, size) == Outcome::fail)
        return -1;
    return realPwrite(fd, data, size, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static const auto realWritev = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    size_t first = count > 0 ? parts[0].iov_len : 0;
    const Outcome outcome = takeWrite(fd, first);
    if (outcome == Outcome::fail)
        return -1;
    // A short gather takes half of its first part alone.
    if (outcome == Outcome::shortWrite && first > 0) {
        const struct iovec part = {parts[0].iov_base, first};
        return realWritev(fd, &part, 1);
    }
    return realWritev(fd, parts, count);
}

int fsync(int fd)
{
    static const auto realFsync = real<int (*)(int)>("fsync");
    if (fdUnder(fd) && take() == Outcome::fail)
        return -1;
    return realFsync(fd);
}

int fdatasync(int fd)
{
    static const auto realFdatasync = real<int (*)(int)>("fdatasync");
    if (fdUnder(fd) && take() == Outcome::fail)
        return -1;
    return realFdatasync(fd);
}

// A close that fails has still closed the file, as the system's does.
int close(int fd)
{
    static const auto realClose = real<int (*)(int)>("close");
    const bool failing = fdUnder(fd) && take() == Outcome::fail;
    const int why = errno;
    const int closed = realClose(fd);
    if (!failing)
        return closed;
    errno = why;
    return -1;
}

int rename(const char* from, const char* to)
{
    static const auto realRename = real<int (*)(const char*, const char*)>("rename");
    if ((under(from) || under(to)) && take() == Outcome::fail)
        return -1;
    return realRename(from, to);
}
}
