/*
 * Draws joke numbers from 1 to count with a 64-bit Mersenne Twister, seeded once, either fixed or
 * from the clock.
 */
#include "jokedraw.h"

#include <chrono>

namespace jokes {

Draw::Draw(quint64 seed) : m_engine(seed) {}

quint64 Draw::clockSeed()
{
    return quint64(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

int Draw::next(int count)
{
    if (count < 1)
        return 0;
    return std::uniform_int_distribution<int>(1, count)(m_engine);
}

}  // namespace jokes
