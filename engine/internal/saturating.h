#pragma once

#include <cstdint>
#include <limits>

namespace ramivex {

// Counts that may exceed 64 bits: UINT64_MAX stands for "at least UINT64_MAX", so a sum or a
// product of such counts is min(exact, UINT64_MAX).
inline constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kSaturated : sum;
}

constexpr std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kSaturated : product;
}

} // namespace ramivex
