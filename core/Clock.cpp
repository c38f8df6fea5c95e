#include "core/Clock.h"

#include "core/Report.h"
#include "core/WholeNumber.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>

namespace {

// The latest moment the setting may name on this system.
const long long latestMoment = std::min<long long>(latestNow, std::numeric_limits<std::time_t>::max());

// Where the clock starts from: the moment the setting names, on the steady
// clock's reading when it was first asked; or nothing, and the system's clock.
struct ClockStart {
    bool set = false;
    long long milliseconds = 0;
    std::chrono::steady_clock::time_point at;
};

ClockStart readClockStart()
{
    ClockStart start;
    const char* text = std::getenv("ZOZEROZ_NOW");
    if (text == nullptr)
        return start;
    std::time_t moment = 0;
    if (!readNow(text, moment)) {
        reportWarning("ZOZEROZ_NOW is %s, not whole seconds since 1970 from 0 to %lld; the system's clock is used",
                      quoted(text).c_str(), latestMoment);
        return start;
    }
    start.set = true;
    start.milliseconds = static_cast<long long>(moment) * 1000;
    start.at = std::chrono::steady_clock::now();
    return start;
}

}

bool readNow(const std::string& text, std::time_t& moment)
{
    long long value = 0;
    if (!readWholeNumber(text, latestMoment, value))
        return false;
    moment = static_cast<std::time_t>(value);
    return true;
}

long long clockNowMilliseconds()
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    static const ClockStart start = readClockStart();
    if (start.set)
        return start.milliseconds + duration_cast<milliseconds>(std::chrono::steady_clock::now() - start.at).count();
    return duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::time_t clockNow()
{
    const long long milliseconds = clockNowMilliseconds();
    // Whole seconds counted down, as the system's clock counts them.
    return static_cast<std::time_t>(milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0));
}
