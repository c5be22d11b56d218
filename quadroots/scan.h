#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The bytes blockInRange checks to one test, 32 vectors of 16 (the unroll
// count below). A test per 512 bytes rather than per 128 leaves a quarter
// of the tests and branches on a long run; a run shorter than a block is
// stepped over byte by byte, a few hundred steps at most.
inline constexpr std::size_t scanBlock = 512;

// Whether the scanBlock bytes from p all lie from '0' to '0' + span. Each
// byte is taken as its offset from '0', unsigned, so that a byte below '0'
// wraps round to a large offset and one comparison checks both ends. The
// 16 lanes keep the largest offset they saw, and the block is compared
// with span once, at its end.
//
// The vectors are the compiler's own: SSE2 on x86, NEON on arm64, VSX on
// ppc64el, plain integer code where there is no vector unit. None is passed
// to or returned from a function: where a machine has no vector registers
// for it, where such an argument goes depends on the compiler and its
// options (GCC warns of it), and a call between code built two ways would
// read the wrong bytes.
inline bool blockInRange(const char *p, unsigned char span)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    Bytes largest{};
#pragma GCC unroll 32
    for (std::size_t i = 0; i < scanBlock / sizeof(Bytes); ++i) {
        Bytes bytes;
        std::memcpy(&bytes, p + i * sizeof(Bytes), sizeof(Bytes));
        const Bytes offsets = bytes - static_cast<unsigned char>('0');
        largest = offsets > largest ? offsets : largest; // lane by lane
    }
    // All ones in each lane whose largest offset is out of the range.
    const auto over = largest > span;
    std::uint64_t halves[2];
    std::memcpy(halves, &over, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// Skips the bytes from '0' to highest and returns where they stop. The
// last loop says all of it: step over each byte while it is in the range.
// The loop before it is only a speed-up for the long runs of digits that
// cannot change a value (leading zeros, digits after the value became
// infinite, fraction digits past lastFinitePlace): it steps over whole
// blocks, and stops before the first that holds a byte out of the range,
// which the last loop then finds.
inline const char *skipRange(const char *p, const char *end, char highest)
{
    const auto span = static_cast<unsigned char>(highest - '0');
    while (end - p >= static_cast<std::ptrdiff_t>(scanBlock) && blockInRange(p, span))
        p += scanBlock;
    while (p != end && static_cast<unsigned char>(*p - '0') <= span)
        ++p;
    return p;
}
