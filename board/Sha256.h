#pragma once

#include <string>

// SHA-256 of the bytes, in lower-case hex: what tells one uploaded replay from
// another, without letting anyone make two replays that pass for one.
std::string sha256Hex(const std::string& bytes);
