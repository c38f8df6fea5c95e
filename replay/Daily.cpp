#include "replay/Daily.h"

namespace {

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

unsigned dailySeed(const std::string& day)
{
    unsigned seed = 0;
    for (char c : day)
        if (c >= '0' && c <= '9')
            seed = seed * 10 + static_cast<unsigned>(c - '0');
    return seed;
}
