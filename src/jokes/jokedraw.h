#pragma once

#include <QtGlobal>

#include <random>

namespace jokes {

// Even, independent draws of a joke number: the same joke may come twice in a row.
class Draw
{
public:
    explicit Draw(quint64 seed);
    // A seed taken from the clock, different from run to run.
    static quint64 clockSeed();
    // A number from 1 to count; 0 when there is nothing to draw from.
    int next(int count);

private:
    std::mt19937_64 m_engine;
};

}  // namespace jokes
