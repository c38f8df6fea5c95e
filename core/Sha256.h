#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-256: what tells one run or one file from another, without letting
// anyone make two that pass for one. Bytes are taken as they come, into a
// state of a fixed size.
class Sha256 {
public:
    Sha256();

    void add(const void* bytes, size_t size);

    // The sum of the bytes taken so far, in lower-case hex.
    std::string hex() const;

private:
    uint32_t h[8];
    unsigned char block[64];
    uint64_t length = 0;
};

// SHA-256 of the bytes, in lower-case hex.
std::string sha256Hex(const std::string& bytes);
