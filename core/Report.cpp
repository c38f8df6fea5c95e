/*
 * Prints each message to standard error through one shared printer, to which the three reporters
 * hand their variable arguments. The printer escapes nothing, so callers pass outside text through
 * the quoting function first.
 */
#include "core/Report.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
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

void reportFileWarning(const std::string& file, const char* format, ...)
{
    static std::mutex guard;
    static std::set<std::string> told;
    {
        const std::lock_guard<std::mutex> lock(guard);
        // The file alone is the key, so a later, different message about it is dropped too.
        if (!told.insert(file).second)
            return;
    }
    va_list arguments;
    va_start(arguments, format);
    report("warning: ", format, arguments);
    va_end(arguments);
}

std::string quoted(const std::string& text)
{
    const size_t shownLimit = 60;
    std::string shown = "\"";
    for (size_t i = 0; i < text.size() && i < shownLimit; ++i) {
        // Unsigned, so that byte 0xe9 gives \xe9 and not a sign-extended ffffffe9.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A backslash is escaped too: a typed \x41 shows as \x5cx41, distinct from an escaped
        // byte.
        if (c >= 0x20 && c <= 0x7e && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown += escape;
        }
    }
    return shown + (text.size() > shownLimit ? "\"..." : "\"");
}

const char* workingFolder()
{
    // Static, so the pointer outlives the call; the next call overwrites the text.
    static char folder[4096];
    return getcwd(folder, sizeof folder) ? folder : ".";
}
