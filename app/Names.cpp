/*
 * Checks names and converts them for the screen, both through one UTF-8 decoder that moves a
 * position along the text. readPlayerName() refuses the whole name at the first malformed or
 * control character, while shownName() puts "?" in its place and carries on.
 */
#include "app/Names.h"

namespace {

// The next character of UTF-8 from `at`, or -1 for a malformed one (an
// overlong form, a surrogate, past U+10FFFF), which takes its first byte.
long nextCharacter(const std::string& text, size_t& at)
{
    const unsigned char first = static_cast<unsigned char>(text[at++]);
    if (first < 0x80)
        return first;
    const int more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : first >= 0xc2 ? 1 : -1;
    if (more < 0 || first > 0xf4)
        return -1;
    // The mask keeps the lead byte's own bits of the code: 0x1f, 0x0f or 0x07 for 1, 2 or 3
    // further bytes. For 0xc3 0x97 that leaves 3, and then (3 << 6) | 0x17 = 0xd7, the times sign.
    long code = first & (0x3f >> more);
    for (int i = 0; i < more; ++i) {
        if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
            return -1;
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
    }
    const long least[] = {0, 0x80, 0x800, 0x10000};
    if (code < least[more] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return -1;
    // Moved only past a valid character: after a malformed one, reading resumes at the byte behind
    // its first.
    at += more;
    return code;
}

}

bool readPlayerName(const std::string& typed, std::string& name, std::string& wrong)
{
    int count = 0;
    bool blank = true;
    for (size_t at = 0; at < typed.size();) {
        const long c = nextCharacter(typed, at);
        if (c < 0) {
            wrong = "the name is not UTF-8";
            return false;
        }
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
            wrong = "the name holds a control character";
            return false;
        }
        blank = blank && c == ' ';
        ++count;
    }
    if (count == 0 || blank)
        wrong = "a name needs more than spaces";
    else if (count > nameLimit)
        wrong = "a name is at most 24 characters";
    // `wrong` doubles as the verdict here, so the caller passes it in empty.
    if (!wrong.empty())
        return false;
    name = typed;
    return true;
}

std::string shownName(const std::string& utf8, int limit)
{
    std::string shown;
    int count = 0;
    for (size_t at = 0; at < utf8.size();) {
        const long c = nextCharacter(utf8, at);
        if (++count > limit) {
            shown.back() = '.';
            break;
        }
        shown += (c >= 0x20 && c < 0x7f) || c == 0xd7 ? static_cast<char>(c) : '?';
    }
    return shown;
}
