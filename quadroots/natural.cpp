#include "natural.h"

#include <algorithm>
#include <cstring>

namespace {

// placeValues[k] is 10^k, the value of digit k within a limb.
constexpr std::array<std::uint32_t, baseDigits> placeValues = {1,      10,      100,      1000,     10000,
                                                               100000, 1000000, 10000000, 100000000};

void trim(Natural &x)
{
    while (x.size > 0 && x.limbs[x.size - 1] == 0)
        --x.size;
}

std::size_t countDigits(const Natural &x)
{
    if (x.size == 0)
        return 0;
    std::size_t n = (x.size - 1) * baseDigits + 1;
    while (n % baseDigits != 0 && x.limbs[x.size - 1] >= placeValues[n % baseDigits])
        ++n;
    return n;
}

// The decimal digit of x at place k, 0 for the units; 0 past the last.
std::uint32_t digitAt(const Natural &x, std::size_t k)
{
    const std::size_t limb = k / baseDigits;
    return limb < x.size ? x.limbs[limb] / placeValues[k % baseDigits] % 10 : 0;
}

// (20 · root + d) · d, the amount that the digit d after root takes from
// the remainder in the school method of square roots.
void setTrial(const Natural &twentyRoots, std::uint32_t d, Natural &trial)
{
    assign(trial, twentyRoots);
    add(trial, d);
    multiply(trial, d);
}

// A first guess at the digit d that follows root: the largest d whose
// trial (t + d) · d, for t = 20 · root, is at most the remainder r. That is
// about r / t, here the leading limbs of r over t's leading limb plus 1;
// the trials then correct it. Before the first digit, t is 0, r below 100,
// and the guess is ⌊√r⌋ itself. r is below 10 · t + 100, so it has at most
// one limb more than t.
std::uint32_t guessedDigit(const Natural &r, const Natural &t)
{
    const std::size_t n = t.size;
    if (n == 0) {
        std::uint32_t d = 9;
        while (r.size == 0 ? d > 0 : d * d > r.limbs[0])
            --d;
        return d;
    }
    if (r.size < n)
        return 0;
    const std::uint64_t top = (r.size > n ? std::uint64_t{r.limbs[n]} * base : 0) + r.limbs[n - 1];
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(9, top / (std::uint64_t{t.limbs[n - 1]} + 1)));
}

} // namespace

void setDigits(std::span<const std::uint8_t> digits, Natural &x)
{
    x.size = 0;
    for (std::size_t end = digits.size(); end > 0; end -= std::min(end, baseDigits)) {
        std::uint32_t limb = 0;
        for (std::size_t i = end - std::min(end, baseDigits); i < end; ++i)
            limb = limb * 10 + digits[i];
        x.limbs[x.size++] = limb;
    }
}

void assign(Natural &to, const Natural &from)
{
    std::copy_n(from.limbs.begin(), from.size, to.limbs.begin());
    to.size = from.size;
}

int compare(const Natural &x, const Natural &y)
{
    if (x.size != y.size)
        return x.size < y.size ? -1 : 1;
    for (std::size_t i = x.size; i-- > 0;)
        if (x.limbs[i] != y.limbs[i])
            return x.limbs[i] < y.limbs[i] ? -1 : 1;
    return 0;
}

void add(Natural &x, std::uint32_t m)
{
    std::uint32_t carry = m;
    for (std::size_t i = 0; i < x.size && carry != 0; ++i) {
        const std::uint32_t t = x.limbs[i] + carry;
        carry = t >= base ? 1 : 0;
        x.limbs[i] = t - carry * base;
    }
    if (carry != 0)
        x.limbs[x.size++] = carry;
}

void add(Natural &x, const Natural &y)
{
    const std::size_t size = std::max(x.size, y.size);
    std::uint32_t carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t t = (i < x.size ? x.limbs[i] : 0) + (i < y.size ? y.limbs[i] : 0) + carry;
        carry = t >= base ? 1 : 0;
        x.limbs[i] = t - carry * base;
    }
    x.size = size;
    if (carry != 0)
        x.limbs[x.size++] = carry;
}

void subtract(Natural &x, const Natural &y)
{
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < x.size; ++i) {
        const std::uint32_t t = (i < y.size ? y.limbs[i] : 0) + borrow;
        borrow = x.limbs[i] < t ? 1 : 0;
        x.limbs[i] = x.limbs[i] + borrow * base - t;
    }
    trim(x);
}

// For m = 0 every limb becomes 0, and trim drops them.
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
    trim(x);
}

// Row i of the schoolbook product adds x_i · y into the limbs from i on;
// the first row sets them, so that none needs clearing beforehand.
void product(const Natural &x, const Natural &y, Natural &p)
{
    p.size = x.size == 0 ? 0 : x.size + y.size;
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
}

// A factor below 10^9, then whole limbs of zeros.
void scale(Natural &x, std::size_t places)
{
    multiply(x, placeValues[places % baseDigits]);
    const std::size_t limbs = places / baseDigits;
    if (x.size == 0 || limbs == 0)
        return;
    std::memmove(x.limbs.data() + limbs, x.limbs.data(), x.size * sizeof x.limbs[0]);
    std::fill_n(x.limbs.begin(), limbs, 0);
    x.size += limbs;
}

// The school method: the digits of y are taken two by two from the top,
// each pair brought down beside the remainder, and the next digit d of the
// root is the largest whose trial fits into it, found from a guess: down
// from the guess while its trial is too large, then up while the next
// one's fits. The guess only saves trials: from any digit the two loops
// end at the same one.
void setSquareRoot(const Natural &y, SquareRoot &root)
{
    Natural &s = root.floor;
    Natural remainder;
    Natural twentyRoots;
    Natural first;
    Natural second;
    Natural *fits = &first;   // the trial of d
    Natural *tried = &second; // that of d + 1, while it is tried
    s.size = 0;
    const std::size_t digits = countDigits(y);
    for (std::size_t k = digits + digits % 2; k > 0; k -= 2) {
        multiply(remainder, 100);
        add(remainder, 10 * digitAt(y, k - 1) + digitAt(y, k - 2));
        assign(twentyRoots, s);
        multiply(twentyRoots, 20);
        std::uint32_t d = guessedDigit(remainder, twentyRoots);
        for (setTrial(twentyRoots, d, *fits); compare(*fits, remainder) > 0;)
            setTrial(twentyRoots, --d, *fits);
        for (; d < 9; ++d) {
            setTrial(twentyRoots, d + 1, *tried);
            if (compare(*tried, remainder) > 0)
                break;
            std::swap(fits, tried);
        }
        subtract(remainder, *fits);
        multiply(s, 10);
        add(s, d);
    }
    root.exact = remainder.size == 0;
}

// Long division, a digit at a time: each digit of m brought down beside
// the remainder, and q taken from it as often as it goes.
char *writeQuotient(const Natural &m, const Natural &q, char *out)
{
    char *p = out;
    Natural remainder;
    for (std::size_t k = countDigits(m); k-- > 0;) {
        multiply(remainder, 10);
        add(remainder, digitAt(m, k));
        char digit = '0';
        for (; compare(remainder, q) >= 0; ++digit)
            subtract(remainder, q);
        if (digit != '0' || p != out)
            *p++ = digit;
    }
    return p;
}
