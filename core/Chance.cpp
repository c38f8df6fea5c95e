#include "core/Chance.h"

void Chance::reseed(unsigned seed)
{
    // Zero would make every number zero; glibc takes it as one.
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    table[0] = word;
    for (int i = 1; i < tableSize; ++i) {
        // 16807 × word mod (2³¹ − 1), without overflowing 32 bits.
        const int32_t hi = word / 127773;
        const int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0)
            word += 2147483647;
        table[i] = word;
    }
    front = 3;
    rear = 0;
    for (int i = 0; i < 310; ++i)
        next();
}
