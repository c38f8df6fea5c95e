#include "web/GlibcRandom.h"

void GlibcRandom::reseed(unsigned seed)
{
    // Zero would make every number zero; glibc takes it as one.
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    table[0] = word;
    for (int i = 1; i < 31; ++i) {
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

int GlibcRandom::next()
{
    // table[0..30] is a ring: the newest number is the sum of the ones 31 and 3 places back.
    uint32_t sum = static_cast<uint32_t>(table[front]) + static_cast<uint32_t>(table[rear]);
    table[front] = static_cast<int32_t>(sum);
    if (++front >= 31)
        front = 0;
    if (++rear >= 31)
        rear = 0;
    return static_cast<int>(sum >> 1);
}
