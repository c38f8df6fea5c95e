#pragma once

#include <string>

// SHA-256 of the bytes, in lower-case hex: what tells one run or one file
// from another, without letting anyone make two that pass for one.
std::string sha256Hex(const std::string& bytes);
