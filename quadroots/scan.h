#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Runs of digits that cannot change a value (leading zeros, digits after
// the value became infinite, fraction digits past 10^308) are only checked,
// 128 bytes to a test. The vectors are the compiler's own: SSE2 on x86,
// NEON on arm64, VSX on ppc64el, plain integer code where there is no
// vector unit. Every vector stays inside one function, so that none is
// passed by value where the target's calling convention has no room for it.

// Skips the bytes from '0' to highest.
inline const char *skipRange(const char *p, const char *end, char highest)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    constexpr std::size_t vectors = 8;
    constexpr auto block = static_cast<std::ptrdiff_t>(vectors * sizeof(Bytes));
    // Offsets from '0', taken unsigned: a byte is in the range when its
    // offset is at most span, and a block is when its largest offset is.
    const auto span = static_cast<unsigned char>(highest - '0');
    while (end - p >= block) {
        Bytes largest{};
#pragma GCC unroll 8
        for (std::size_t i = 0; i < vectors; ++i) {
            Bytes bytes;
            std::memcpy(&bytes, p + i * sizeof(Bytes), sizeof(Bytes));
            const Bytes offsets = bytes - static_cast<unsigned char>('0');
            largest = offsets > largest ? offsets : largest;
        }
        const auto over = largest > span;
        std::uint64_t halves[2];
        std::memcpy(halves, &over, sizeof halves);
        if ((halves[0] | halves[1]) != 0)
            break;
        p += block;
    }
    while (p != end && static_cast<unsigned char>(*p - '0') <= span)
        ++p;
    return p;
}
