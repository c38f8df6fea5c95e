/*
 * Turns moments into UTC text, checks that text names a real day or moment, and makes a seed from
 * a day. The checks settle the shape first and read numbers after it, because std::stoi throws
 * where it finds no digits.
 */
#include "replay/Daily.h"

#include <cstring>
#include <string>

namespace {

// True for text of the given shape, where '9' stands for any digit.
bool shaped(const std::string& text, const char* shape)
{
    if (text.size() != std::strlen(shape))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (shape[i] == '9' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != shape[i])
            return false;
    return true;
}

std::string utcText(std::time_t when, const char* format)
{
    std::tm utc = {};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

}

std::string utcDay(std::time_t when)
{
    return utcText(when, "%Y-%m-%d");
}

std::string utcMoment(std::time_t when)
{
    return utcText(when, "%Y-%m-%dT%H:%M:%SZ");
}

bool isDay(const std::string& text)
{
    if (!shaped(text, "9999-99-99"))
        return false;
    const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month's range is tested first because it guards the index: month 00 or 13 would read
    // outside the table.
    return month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

bool isMoment(const std::string& text)
{
    // A leap second's 60 is a moment too.
    return shaped(text, "9999-99-99T99:99:99Z") && isDay(text.substr(0, 10)) && std::stoi(text.substr(11, 2)) < 24 &&
           std::stoi(text.substr(14, 2)) < 60 && std::stoi(text.substr(17, 2)) <= 60;
}

unsigned dailySeed(const std::string& day)
{
    // Dashes are skipped and each digit shifts the rest one place: 2026-12-16 stands at 2026 after
    // the year and 202612 after the month. Eight digits fit a 32-bit unsigned.
    unsigned seed = 0;
    for (char c : day)
        if (c >= '0' && c <= '9')
            seed = seed * 10 + static_cast<unsigned>(c - '0');
    return seed;
}
