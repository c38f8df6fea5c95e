#include "board/VerifierSide.h"

#include "board/Confine.h"
#include "core/WholeNumber.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <new>
#include <unistd.h>

namespace {

// What it writes, with write(2) alone (stdio's first write on a stream asks
// for a call the confinement refuses).
bool writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

void complain(const std::string& why)
{
    writeAll(2, "zozeroz-board-verifier: " + why + "\n");
}

// The bytes of the character of UTF-8 that starts at `at` (no overlong
// form, no surrogate, nothing past U+10FFFF); 0 where none starts there.
size_t characterLength(const std::string& text, size_t at)
{
    const auto byte = [&text](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const auto within = [&byte](size_t i, unsigned low, unsigned high) { return byte(i) >= low && byte(i) <= high; };
    const unsigned lead = byte(at);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return within(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 the shortest form needs A0 or more; after ED, 9F or less keeps clear of the surrogates.
        const bool second = within(at + 1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF);
        return second && within(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After F0 the shortest form needs 90 or more; after F4, 8F or less stays within U+10FFFF.
        const bool second = within(at + 1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF);
        return second && within(at + 2, 0x80, 0xBF) && within(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Text as a JSON string: quotes, backslashes and control characters
// escaped, and U+FFFD for each byte that starts no character.
void appendText(std::string& line, const std::string& text)
{
    const char* const hex = "0123456789abcdef";
    line += '"';
    for (size_t at = 0; at < text.size();) {
        const size_t length = characterLength(text, at);
        const unsigned char first = static_cast<unsigned char>(text[at]);
        if (length == 0) {
            line += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        if (first == '"' || first == '\\') {
            line += '\\';
            line += static_cast<char>(first);
        } else if (first < 0x20) {
            line += "\\u00";
            line += hex[first >> 4];
            line += hex[first & 0xF];
        } else {
            line.append(text, at, length);
        }
        at += length;
    }
    line += '"';
}

// The replays as a verifier reads them on its standard input, one frame
// after another: a length in decimal and a newline, then that many bytes.
class FrameReader {
public:
    enum class Got { replay, tooLarge, end, broken };

    Got next(std::string& replay)
    {
        size_t newline;
        while ((newline = held.find('\n')) == std::string::npos) {
            if (held.size() > lengthDigits)
                return Got::broken;
            if (!more())
                return held.empty() ? Got::end : Got::broken;
        }
        long long length = 0;
        if (!readWholeNumber(held.substr(0, newline), lengthLimit, length))
            return Got::broken;
        held.erase(0, newline + 1);
        // A replay larger than any upload is read and dropped as it comes,
        // never held: the next frame follows it.
        const bool tooLarge = static_cast<unsigned long long>(length) > uploadLimit;
        replay.clear();
        if (!tooLarge)
            replay.reserve(static_cast<size_t>(length));
        size_t left = static_cast<size_t>(length);
        for (;;) {
            const size_t taken = std::min(left, held.size());
            if (!tooLarge)
                replay.append(held, 0, taken);
            held.erase(0, taken);
            left -= taken;
            if (left == 0)
                return tooLarge ? Got::tooLarge : Got::replay;
            if (!more())
                return Got::broken;
        }
    }

private:
    // The longest length a frame may give, and its digits.
    static constexpr long long lengthLimit = 99999999999999999LL;
    static constexpr size_t lengthDigits = 17;
    // What was read past the frames taken so far.
    std::string held;

    // Reads what has come; false at the end of the input or on an error.
    bool more()
    {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            held.append(buffer, static_cast<size_t>(n));
            return true;
        }
    }
};

}

std::string verdictLine(const RunCheck& check, double seconds)
{
    std::string line;
    const auto key = [&line](const char* name) {
        line += line.empty() ? "{\"" : ",\"";
        line += name;
        line += "\":";
    };
    key("status");
    line += std::to_string(check.status);
    key("said");
    appendText(line, check.said);
    key("formatVersion");
    line += std::to_string(check.formatVersion);
    key("gameVersion");
    appendText(line, check.gameVersion);
    key("seed");
    line += std::to_string(check.seed);
    key("autopilot");
    line += check.autopilot ? "true" : "false";
    key("missionPass");
    line += std::to_string(check.missionPass);
    key("missionTime");
    line += std::to_string(check.missionTime);
    key("deaths");
    line += std::to_string(check.deaths);
    key("digest");
    appendText(line, check.digest);
    key("seconds");
    // The shortest form that reads back as the same double.
    char number[32];
    line.append(number, std::to_chars(number, number + sizeof number, seconds).ptr);
    line += "}\n";
    return line;
}

int serveVerifications(const ReplayChecker& check)
{
    // An empty replay's check, made before the confinement: the reader reads
    // an empty replay from /dev/null, which a confined verifier could not open.
    const RunCheck empty = checkReplay("");
    std::string why;
    if (!confineVerifier(why)) {
        complain(why);
        return 1;
    }
    if (!writeAll(1, "{\"ready\":true}\n"))
        return 1;
    FrameReader frames;
    std::string replay;
    for (;;) {
        const FrameReader::Got got = frames.next(replay);
        if (got == FrameReader::Got::end)
            return 0;
        if (got == FrameReader::Got::broken) {
            complain("the verifier's input broke off, or held no length where one belongs");
            return 1;
        }
        RunCheck result;
        double seconds = 0;
        if (got == FrameReader::Got::tooLarge) {
            result.said = "the replay is larger than the board takes";
        } else if (replay.empty()) {
            result = empty;
        } else {
            const auto began = std::chrono::steady_clock::now();
            try {
                result = check(replay);
            } catch (const std::bad_alloc&) {
                result = RunCheck();
                result.said = "the replay needs more memory than the board gives a verification";
            }
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        }
        if (!writeAll(1, verdictLine(result, seconds)))
            return 1;
    }
}
