#include "core/Report.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace {

void report(const char* kind, const char* format, va_list arguments)
{
    std::fprintf(stderr, "zozeroz: %s", kind);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
}

}

void reportError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report("", format, arguments);
    va_end(arguments);
}

void reportWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report("warning: ", format, arguments);
    va_end(arguments);
}

const char* workingFolder()
{
    static char folder[4096];
    return getcwd(folder, sizeof folder) ? folder : ".";
}
