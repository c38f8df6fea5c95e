#pragma once

#include <string>

// Reads a whole number written as digits alone, at most 19 of them, from 0
// to the limit (below 10^17): no sign, no spaces, nothing after it. False for
// anything else, without reading past the limit.
bool readWholeNumber(const std::string& text, long long limit, long long& value);
