// The browser's C library makes other random numbers than the desktop's
// glibc; the browser build draws glibc's, so that a seed plays the same game.
#include "web/GlibcRandom.h"

namespace {

GlibcRandom generator;

}

extern "C" void srand(unsigned seed)
{
    generator.reseed(seed);
}

extern "C" int rand()
{
    return generator.next();
}
