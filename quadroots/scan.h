#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The bytes the block loop of skipRange checks to a test, 32 vectors of 16
// (the unroll count below). A test per 512 bytes rather than per 128 leaves
// a quarter of the tests and branches on a long run; a run shorter than a
// block is stepped over byte by byte, a few hundred steps at most.
inline constexpr std::size_t scanBlock = 512;

// Skips the bytes from '0' to highest and returns where they stop. The two
// lines at the end say all of it: step over each byte while it is in the
// range. The loop before them is only a speed-up for long runs of digits
// that cannot change a value (leading zeros, digits after the value became
// infinite, fraction digits past 10^308): it checks scanBlock bytes to a
// test and stops before the block that holds a byte out of the range, which
// the last loop then finds.
//
// The vectors are the compiler's own: SSE2 on x86, NEON on arm64, VSX on
// ppc64el, plain integer code where there is no vector unit. None is passed
// to or returned from another function: where a machine has no vector
// registers for it, where such an argument goes depends on the compiler and
// its options (GCC warns of it), and a call between code built two ways
// would read the wrong bytes.
inline const char *skipRange(const char *p, const char *end, char highest)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    constexpr std::size_t vectors = scanBlock / sizeof(Bytes);
    constexpr auto block = static_cast<std::ptrdiff_t>(scanBlock);
    // Offsets from '0', taken unsigned: a byte is in the range when its
    // offset is at most span, and a block is when its largest offset is.
    const auto span = static_cast<unsigned char>(highest - '0');
    while (end - p >= block) {
        Bytes largest{};
#pragma GCC unroll 32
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
