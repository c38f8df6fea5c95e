#pragma once

#include <cstdint>

// The game's chance: every random number the rules draw comes from the
// Chance of the game they play, seeded with the run's seed. It draws exactly
// the numbers glibc's rand() draws after srand(seed): glibc's additive
// feedback generator, r[i] = r[i−3] + r[i−31], seeded through
// multiplications by 16807, the first 310 numbers thrown away, each number
// shifted right by one. The game drew from the C library's rand() on Debian
// when its first replays were recorded, so these are the numbers every
// replay was played with; a game of its own draws them on any C library and
// in the browser, and two games in one process draw apart.
class Chance {
public:
    // The numbers of this seed, from their first.
    explicit Chance(unsigned seed) { reseed(seed); }

    // Starts the numbers of this seed anew.
    void reseed(unsigned seed);

    // The next number, from 0 to 2³¹ − 1.
    int next()
    {
        // table[0..30] is a ring: the newest number is the sum of the ones 31 and 3 places back.
        const uint32_t sum = static_cast<uint32_t>(table[front]) + static_cast<uint32_t>(table[rear]);
        table[front] = static_cast<int32_t>(sum);
        if (++front >= tableSize)
            front = 0;
        if (++rear >= tableSize)
            rear = 0;
        return static_cast<int>(sum >> 1);
    }

private:
    static const int tableSize = 31;
    int32_t table[tableSize];
    int front;
    int rear;
};
