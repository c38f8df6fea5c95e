#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// What the harnesses hold every reader to, whatever it was given: it says
// what it says in whole lines of printable text, each starting with the
// game's name where the game reports it, and it never crashes (the
// sanitizers and the fuzzer watch for that themselves).

// Stops the run as a crash, naming the broken promise and the text.
[[noreturn]] inline void broken(const char* promise, const std::string& text)
{
    std::fprintf(stderr, "broken promise: %s\n--- text ---\n%s\n--- end ---\n", promise, text.c_str());
    std::abort();
}

// True when the text holds printable ASCII only.
inline bool printable(const std::string& text)
{
    for (char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

// Every line of `said` is printable, starts with `start` and ends in a newline.
inline void expectLines(const std::string& said, const std::string& start)
{
    size_t from = 0;
    while (from < said.size()) {
        const size_t end = said.find('\n', from);
        if (end == std::string::npos)
            broken("every message ends its line", said);
        const std::string line = said.substr(from, end - from);
        if (line.compare(0, start.size(), start) != 0)
            broken("every message starts with the game's name", line);
        if (!printable(line))
            broken("every message is printable text", line);
        from = end + 1;
    }
}

// Collects what the game writes to standard error while it lives, so that a
// harness can hold it to its promises; the game's reports write to `stderr`
// as it stands at the moment they are made.
class CapturedErrors {
public:
    CapturedErrors() : saved(stderr), stream(open_memstream(&buffer, &size)) { stderr = stream; }
    ~CapturedErrors()
    {
        stderr = saved;
        std::fclose(stream);
        std::free(buffer);
    }
    std::string text()
    {
        std::fflush(stream);
        return std::string(buffer, size);
    }

private:
    std::FILE* saved;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream;
};

// The harness's input as a file a reader can take.
inline std::FILE* inputFile(const unsigned char* data, size_t size)
{
    // fmemopen refuses an empty buffer; an empty file reads the same.
    return size == 0 ? std::fopen("/dev/null", "rb") : fmemopen(const_cast<unsigned char*>(data), size, "rb");
}
