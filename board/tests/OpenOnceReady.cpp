// libzozeroz-test-opener.so: preloaded into the board's own verifier by the
// sandbox test, it makes the real program open a file twice: as it starts,
// before its filter is loaded, and as it says it is ready, once the filter
// is, as a replay that took the verifier over would. Each attempt is said
// on standard error before it is made; the first opens the file, the second
// must end the verifier before it says anything on its standard output.
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

// The C library's own write, found before the filter is loaded.
Write realWrite = nullptr;
bool tried = false;

// Straight to the kernel: a confined verifier may write its standard error.
void say(const std::string& text)
{
    const std::string line = "zozeroz-test-opener: " + text + "\n";
    syscall(SYS_write, 2, line.data(), line.size());
}

void tryOpening(const char* when)
{
    const int fd = open("/etc/passwd", O_RDONLY);
    say(fd >= 0 ? std::string("opened /etc/passwd ") + when
                : std::string("could not open /etc/passwd ") + when + ": " + std::strerror(errno));
    if (fd >= 0)
        close(fd);
}

__attribute__((constructor)) void asItStarts()
{
    realWrite = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    tryOpening("as it started");
}

}

// The verifier's first write on its standard output is its ready line, made
// once it is confined.
extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    if (fd == 1 && !tried) {
        tried = true;
        say("opening /etc/passwd once confined");
        tryOpening("once confined");
    }
    return realWrite(fd, data, size);
}
