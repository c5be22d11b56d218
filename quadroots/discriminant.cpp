#include "discriminant.h"

#include <algorithm>
#include <cstdint>

namespace {

// Natural numbers in base 10^9, the least significant limb first: a limb
// product and two limbs beside it fit in 64 bits, and the digits of a
// decimal fall into limbs nine by nine, the same on every machine.
constexpr std::uint32_t base = 1000000000;
constexpr std::size_t baseDigits = 9;

// b² and 4ac are compared only when they are within a few powers of ten of
// each other. Each has at most 2 · 617 + 1 digits, and the one with the
// larger exponent, brought to the other's, at most 2 · 617 + 2 (see
// discriminantSign); the whole limbs of that shift are only counted.
constexpr std::size_t maxLimbs = (2 * maxSignificantDigits + 2) / baseDigits + 2;

struct Natural {
    std::array<std::uint32_t, maxLimbs> limbs; // only size of them are set
    std::size_t size = 0;                      // no leading zero limb
};

void trim(Natural &x)
{
    while (x.size > 0 && x.limbs[x.size - 1] == 0)
        --x.size;
}

Natural fromDigits(const Decimal &d)
{
    Natural x;
    for (std::size_t end = d.count; end > 0; end -= std::min(end, baseDigits)) {
        std::uint32_t limb = 0;
        for (std::size_t i = end - std::min(end, baseDigits); i < end; ++i)
            limb = limb * 10 + d.digits[i];
        x.limbs[x.size++] = limb;
    }
    return x;
}

// Row i of the schoolbook product adds x_i · y into the limbs from i on;
// the first row sets them, so that none needs clearing beforehand.
Natural product(const Natural &x, const Natural &y)
{
    Natural p;
    p.size = x.size + y.size;
    for (std::size_t i = 0; i < x.size; ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < y.size; ++j) {
            const std::uint64_t sum = i == 0 ? 0 : p.limbs[i + j];
            const std::uint64_t t = std::uint64_t{x.limbs[i]} * y.limbs[j] + sum + carry;
            p.limbs[i + j] = static_cast<std::uint32_t>(t % base);
            carry = t / base;
        }
        p.limbs[i + y.size] = static_cast<std::uint32_t>(carry);
    }
    trim(p);
    return p;
}

// x · m for 0 < m < 10^9.
void multiply(Natural &x, std::uint32_t m)
{
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < x.size; ++i) {
        const std::uint64_t t = std::uint64_t{x.limbs[i]} * m + carry;
        x.limbs[i] = static_cast<std::uint32_t>(t % base);
        carry = t / base;
    }
    if (carry != 0)
        x.limbs[x.size++] = static_cast<std::uint32_t>(carry);
}

// x · 10^places as a number below 10^9 times whole limbs: x is multiplied
// by the one, and returns the count of the other.
std::size_t scale(Natural &x, std::size_t places)
{
    std::uint32_t factor = 1;
    for (std::size_t i = 0; i < places % baseDigits; ++i)
        factor *= 10;
    multiply(x, factor);
    return places / baseDigits;
}

// The sign of x · base^shift - y.
int compare(const Natural &x, std::size_t shift, const Natural &y)
{
    if (x.size + shift != y.size)
        return x.size + shift < y.size ? -1 : 1;
    for (std::size_t i = y.size; i-- > 0;) {
        const std::uint32_t xi = i >= shift ? x.limbs[i - shift] : 0;
        if (xi != y.limbs[i])
            return xi < y.limbs[i] ? -1 : 1;
    }
    return 0;
}

// The sign of B² − 4AC in full, for B² and 4AC within a few powers of ten.
int comparedInFull(const Decimal &a, const Decimal &b, const Decimal &c)
{
    const Natural sb = fromDigits(b);
    Natural b2 = product(sb, sb);
    Natural ac4 = product(fromDigits(a), fromDigits(c));
    multiply(ac4, 4);
    const int b2Exponent = 2 * b.exponent;
    const int ac4Exponent = a.exponent + c.exponent;
    if (b2Exponent > ac4Exponent) {
        const std::size_t limbs = scale(b2, static_cast<std::size_t>(b2Exponent - ac4Exponent));
        return compare(b2, limbs, ac4);
    }
    const std::size_t limbs = scale(ac4, static_cast<std::size_t>(ac4Exponent - b2Exponent));
    return -compare(ac4, limbs, b2);
}

// The power of ten just above the magnitude of d: 10^(k-1) <= |d| < 10^k.
int magnitude(const Decimal &d)
{
    return static_cast<int>(d.count) + d.exponent;
}

} // namespace

int discriminantSign(const std::array<Decimal, 3> &abc)
{
    const auto &[a, b, c] = abc;
    const int bSquared = b.count == 0 ? 0 : 1;
    if (a.count == 0 || c.count == 0)
        return bSquared;
    if (a.negative != c.negative)
        return 1;
    if (bSquared == 0)
        return -1;
    // With kb and kac the magnitudes of b and of ac as decimals,
    // 10^(2kb - 2) <= b² < 10^(2kb) and 4 · 10^(kac - 2) <= 4ac < 4 · 10^kac.
    // Outside that window of 2kb the one is past the other; inside it, b²
    // and 4ac brought to the smaller exponent have at most 2 · 617 + 2
    // digits, so their limbs fit.
    const int kb = magnitude(b);
    const int kac = magnitude(a) + magnitude(c);
    if (2 * kb <= kac - 2)
        return -1;
    if (2 * kb >= kac + 3)
        return 1;
    return comparedInFull(a, b, c);
}
