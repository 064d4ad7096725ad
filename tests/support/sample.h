#pragma once

// Walks over the whole shipped table run in the optimised build. The sanitizer build, many times
// slower, walks a fixed sample instead: about one pair in 31, spread so that every stop is met as a
// start and as an end, and the same pairs every run.
namespace sample {

#ifdef ZELTA_SAMPLED_TESTS
inline constexpr bool kWholeTable = false;
#else
inline constexpr bool kWholeTable = true;
#endif

// Whether the walk over the pairs of an n-stop table visits (from, to).
constexpr bool walks(int from, int to, int n)
{
    return kWholeTable || (from * n + to) % 31 == from % 7;
}

}  // namespace sample
