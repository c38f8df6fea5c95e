#include "window/AlsaSilence.h"

#include <dlfcn.h>

namespace {

// ALSA's error handler: where it sends every message it would print.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void dropMessage(const char*, int, const char*, int, const char*, ...)
{
}

SetErrorHandler setter(void* library)
{
    return library ? reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler")) : nullptr;
}

}

AlsaSilence::AlsaSilence()
{
    // The library SDL loads for its sound, shared: the handler set here is
    // the one it uses. ALSA is Linux's alone (a browser has none to load).
#if defined(__linux__)
    library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
#endif
    if (SetErrorHandler set = setter(library))
        set(dropMessage);
}

AlsaSilence::~AlsaSilence()
{
    // ALSA's own handler again, for anything later.
    if (SetErrorHandler set = setter(library))
        set(nullptr);
    if (library)
        dlclose(library);
}
