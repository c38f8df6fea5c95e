// Counts the passes of an SDL 1.2 program from outside it: loaded with
// LD_PRELOAD, it stands in front of SDL_Flip, and when the program ends it
// writes to $PASSCOUNT_FILE the passes between the first and the last flip
// with the CPU time and the wall time they took, and the longest wall time
// from one flip to the next. With $PASSCOUNT_LIVE set it
// also keeps the file up to date after every flip, so that a test can wait
// for a running program to reach a given pass; the line then has a fixed width.
// With $PASSCOUNT_SHOT set to PASS:FILE it saves the frame of that flip (0 for
// the first) as a BMP picture, for a test to read what the program showed.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

long flips = 0;
double firstCpu = 0, lastCpu = 0, firstWall = 0, lastWall = 0, longest = 0;

double cpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

double wallSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Rewrites the file in place with one fixed-width line, so that a reader
// never sees a shorter line with the end of a longer one behind it.
void writeLive(long passes)
{
    static const char* path = std::getenv("PASSCOUNT_FILE");
    static int out = path && std::getenv("PASSCOUNT_LIVE") ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (out < 0)
        return;
    char line[80];
    const int n = std::snprintf(line, sizeof line, "%12ld %14.6f %14.6f\n", passes, lastCpu - firstCpu,
                                lastWall - firstWall);
    const ssize_t written = pwrite(out, line, n, 0);
    (void)written;
}

struct Report {
    ~Report()
    {
        const char* path = std::getenv("PASSCOUNT_FILE");
        if (!path || flips < 2)
            return;
        if (FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "%ld %.6f %.6f %.6f\n", flips - 1, lastCpu - firstCpu, lastWall - firstWall, longest);
            std::fclose(out);
        }
    }
} report;

}

extern "C" int SDL_Flip(SDL_Surface* screen)
{
    using Flip = int (*)(SDL_Surface*);
    static Flip realFlip = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    const int result = realFlip(screen);
    lastCpu = cpuSeconds();
    const double now = wallSeconds();
    if (flips > 0 && now - lastWall > longest)
        longest = now - lastWall;
    lastWall = now;
    if (flips++ == 0) {
        firstCpu = lastCpu;
        firstWall = lastWall;
    }
    writeLive(flips - 1);
    static const char* shot = std::getenv("PASSCOUNT_SHOT");
    char* file = nullptr;
    if (shot && std::strtol(shot, &file, 10) == flips - 1 && *file == ':')
        SDL_SaveBMP(screen, file + 1);
    return result;
}
