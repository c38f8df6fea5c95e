/*
 * Builds the number digit by digit and stops once it passes the limit; a refusal may leave value
 * half-built.
 */
#include "core/WholeNumber.h"

bool readWholeNumber(const std::string& text, long long limit, long long& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > limit)
            return false;
    }
    return true;
}
