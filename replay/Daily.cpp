#include "replay/Daily.h"

std::string utcDay(std::time_t when)
{
    std::tm day = {};
    gmtime_r(&when, &day);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}

std::string utcMoment(std::time_t when)
{
    std::tm moment = {};
    gmtime_r(&when, &moment);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &moment);
    return text;
}

unsigned dailySeed(const std::string& day)
{
    unsigned seed = 0;
    for (char c : day)
        if (c >= '0' && c <= '9')
            seed = seed * 10 + static_cast<unsigned>(c - '0');
    return seed;
}
