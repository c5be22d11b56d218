#include "exact.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Natural numbers in base 10^9, the least significant limb first: a limb
// product and two limbs beside it fit in 64 bits, and the digits of a
// decimal fall into limbs nine by nine, the same on every machine.
constexpr std::uint32_t base = 1000000000;
constexpr std::size_t baseDigits = 9;
constexpr std::array<std::uint32_t, baseDigits> powersOfTen = {1,      10,      100,      1000,     10000,
                                                               100000, 1000000, 10000000, 100000000};

// A field of finite value has at most 309 digits before its point (310
// make even the smallest such value infinite) and 308 after it, so at the
// smallest exponent of the three each is a whole number below 10^617. Then
// |b² - 4ac| <= b² + 4|ac| < 5 · 10^1234, and 40000 times that, the
// largest number formed, is below 2 · 10^1239: 1240 digits. The numbers
// whose quotient is a rounded root, 200|x| + ⌈200√D⌉ + k and 2k, and that
// quotient, are below 10^620.
constexpr std::size_t maxDigits = 2 * maxSignificantDigits + 6;
constexpr std::size_t maxLimbs = (maxDigits + baseDigits - 1) / baseDigits;
static_assert(maxSignificantDigits == 309 + 308, "a field's whole number below 10^617");
static_assert(maxLimbs * baseDigits >= maxDigits, "40000 · (b² - 4ac) fits");
static_assert(maxRootDigits + 2 >= maxSignificantDigits + 3, "a root's hundredths are printed whole");

struct Natural {
    std::array<std::uint32_t, maxLimbs> limbs; // only size of them are set
    std::size_t size = 0;                      // no leading zero limb
};

void trim(Natural &x)
{
    while (x.size > 0 && x.limbs[x.size - 1] == 0)
        --x.size;
}

// Copies the limbs in use only.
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

// x · m for m < 10^9; for m = 0 all limbs become 0, and trim drops them.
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

// x + m for m < 10^9.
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

// x - y for x >= y.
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

// x · 10^places: a factor below 10^9 and whole limbs of zeros.
void scale(Natural &x, std::size_t places)
{
    multiply(x, powersOfTen[places % baseDigits]);
    const std::size_t limbs = places / baseDigits;
    if (x.size == 0 || limbs == 0)
        return;
    std::memmove(x.limbs.data() + limbs, x.limbs.data(), x.size * sizeof x.limbs[0]);
    std::fill_n(x.limbs.begin(), limbs, 0);
    x.size += limbs;
}

std::size_t countDigits(const Natural &x)
{
    if (x.size == 0)
        return 0;
    std::size_t n = (x.size - 1) * baseDigits + 1;
    while (n % baseDigits != 0 && x.limbs[x.size - 1] >= powersOfTen[n % baseDigits])
        ++n;
    return n;
}

// The decimal digit of x at place k, 0 for the units; 0 past the last.
std::uint32_t digitAt(const Natural &x, std::size_t k)
{
    const std::size_t limb = k / baseDigits;
    return limb < x.size ? x.limbs[limb] / powersOfTen[k % baseDigits] % 10 : 0;
}

// A whole number written as ±magnitude.
struct Integer {
    Natural magnitude;
    bool negative = false;
};

// The digits of d as a natural number, times 10^places.
void setDigits(const Decimal &d, std::size_t places, Natural &x)
{
    x.size = 0;
    for (std::size_t end = d.count; end > 0; end -= std::min(end, baseDigits)) {
        std::uint32_t limb = 0;
        for (std::size_t i = end - std::min(end, baseDigits); i < end; ++i)
            limb = limb * 10 + d.digits[i];
        x.limbs[x.size++] = limb;
    }
    scale(x, places);
}

// a, b and c as whole numbers, all of them times 10 to the power that
// makes the one of the smallest exponent whole: the roots are the same.
struct Integers {
    Integer a, b, c;
};

void setIntegers(const std::array<Decimal, 3> &abc, Integers &n)
{
    int exponent = std::numeric_limits<int>::max();
    for (const Decimal &d : abc)
        if (d.count != 0)
            exponent = std::min(exponent, d.exponent);
    Integer *const fields[] = {&n.a, &n.b, &n.c};
    for (std::size_t i = 0; i < 3; ++i) {
        const Decimal &d = abc[i];
        fields[i]->negative = d.negative;
        setDigits(d, d.count == 0 ? 0 : static_cast<std::size_t>(d.exponent - exponent),
                  fields[i]->magnitude);
    }
}

// b² - 4ac in full.
void setDiscriminant(const Integers &n, Integer &d)
{
    Natural ac4;
    product(n.b.magnitude, n.b.magnitude, d.magnitude);
    product(n.a.magnitude, n.c.magnitude, ac4);
    multiply(ac4, 4);
    d.negative = false;
    if (n.a.negative != n.c.negative) {
        add(d.magnitude, ac4);
    } else if (compare(d.magnitude, ac4) >= 0) {
        subtract(d.magnitude, ac4);
    } else {
        subtract(ac4, d.magnitude);
        assign(d.magnitude, ac4);
        d.negative = true;
    }
}

// (20 · root + d) · d, the amount that the digit d after root takes from
// the remainder in the school method of square roots.
void setTrial(const Natural &twentyRoots, std::uint32_t d, Natural &trial)
{
    assign(trial, twentyRoots);
    add(trial, d);
    multiply(trial, d);
}

// A first guess at the next digit of a root after the remainder r, which
// is below 10 · t + 100 for t = 20 · root, and which the trials then set
// right: √r for the first digit, r below 100, and after it about r / t,
// r's limbs from t's leading one on over that one plus 1, at most 9.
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

// ⌊√y⌋, and whether it is √y.
struct SquareRoot {
    Natural floor;
    bool exact = true;
};

// The school method: the digits of y are taken two by two from the top,
// each pair brought down beside the remainder, and the next digit of the
// root is the largest d whose trial fits into it, found from a guess.
void setSquareRoot(const Natural &y, SquareRoot &root)
{
    Natural &s = root.floor;
    Natural remainder;
    Natural twentyRoots;
    std::array<Natural, 2> trials;
    std::size_t fits = 0; // the trial of d, which fits; the other one is tried
    s.size = 0;
    const std::size_t digits = countDigits(y);
    for (std::size_t k = digits + digits % 2; k > 0; k -= 2) {
        multiply(remainder, 100);
        add(remainder, 10 * digitAt(y, k - 1) + digitAt(y, k - 2));
        assign(twentyRoots, s);
        multiply(twentyRoots, 20);
        std::uint32_t d = guessedDigit(remainder, twentyRoots);
        for (setTrial(twentyRoots, d, trials[fits]); compare(trials[fits], remainder) > 0;)
            setTrial(twentyRoots, --d, trials[fits]);
        for (; d < 9; ++d) {
            setTrial(twentyRoots, d + 1, trials[1 - fits]);
            if (compare(trials[1 - fits], remainder) > 0)
                break;
            fits = 1 - fits;
        }
        subtract(remainder, trials[fits]);
        multiply(s, 10);
        add(s, d);
    }
    root.exact = remainder.size == 0;
}

// Writes the digits of ⌊m / q⌋ for q > 0 by long division, without
// leading zeros: none at all for 0.
char *printQuotient(const Natural &m, const Natural &q, char *out)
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

// Writes v / k to two places, halves away from zero, given v in halves of
// hundredths, the whole number ⌊200 · v⌋: the rounded hundredths are
// ⌊100 · v / k + 1/2⌋ = ⌊(200 · v + k) / 2k⌋, and the floor of 200 · v
// within it changes nothing, k being whole.
char *printRounded(bool negative, Natural &halfHundredths, const Natural &k, char *out)
{
    Natural twoK;
    assign(twoK, k);
    multiply(twoK, 2);
    add(halfHundredths, k);
    if (negative)
        *out++ = '-';
    char *end = printQuotient(halfHundredths, twoK, out);
    // At least three digits, the first of them the units: 5 is 0.05.
    const auto length = static_cast<std::size_t>(end - out);
    if (length < 3) {
        std::memmove(out + 3 - length, out, length);
        std::fill_n(out, 3 - length, '0');
        end = out + 3;
    }
    end[0] = end[-1];
    end[-1] = end[-2];
    end[-2] = '.';
    return end + 1;
}

// Writes -p / q for whole numbers p and q, q not 0, given as p and the
// magnitude and sign of q.
char *printNegatedQuotient(const Integer &p, const Natural &q, bool qNegative, char *out)
{
    Natural halfHundredths;
    assign(halfHundredths, p.magnitude);
    multiply(halfHundredths, 200);
    const bool negative = p.magnitude.size != 0 && p.negative == qNegative;
    return printRounded(negative, halfHundredths, q, out);
}

// What both roots of (x ± √d) / k share, with k = 2|a| > 0 and x = -b
// for a > 0, b for a < 0, so that the first root is the one with +√d
// for a > 0 and with -√d for a < 0.
struct Roots {
    Integer x;
    Natural k;
    Integer d;
    SquareRoot root; // of 40000 · d, ⌊200 · √d⌋ and whether it is exact
    int order = 0;   // the sign of x² - d
    bool aNegative = false;
};

void setRoots(const std::array<Decimal, 3> &abc, Roots &r)
{
    Integers n;
    setIntegers(abc, n);
    setDiscriminant(n, r.d);
    assign(r.x.magnitude, n.b.magnitude);
    r.x.negative = n.b.negative == n.a.negative; // its sign counts only when x is not 0
    r.aNegative = n.a.negative;
    assign(r.k, n.a.magnitude);
    multiply(r.k, 2);
    Natural y;
    assign(y, r.d.magnitude);
    multiply(y, 40000);
    setSquareRoot(y, r.root);
    Natural x2;
    product(r.x.magnitude, r.x.magnitude, x2);
    r.order = compare(x2, r.d.magnitude);
}

// Writes (x + √d) / k, or (x - √d) / k with minusRoot. The sign of x ± √d
// is that of x where √d adds to it or is smaller than |x|, else that of
// ±√d; its magnitude is |x| + √d, |x| - √d or √d - |x|, of which ⌊200·⌋
// is 200|x| + ⌊200√d⌋, 200|x| - ⌈200√d⌉ or ⌊200√d⌋ - 200|x|.
char *printRoot(const Roots &r, bool minusRoot, char *out)
{
    Natural halfHundredths;
    assign(halfHundredths, r.x.magnitude);
    multiply(halfHundredths, 200);
    const Natural &s = r.root.floor;
    bool negative = minusRoot;
    if (r.x.negative == minusRoot) {
        add(halfHundredths, s);
    } else if (r.order >= 0) {
        Natural ceiling;
        assign(ceiling, s);
        add(ceiling, r.root.exact ? 0 : 1);
        subtract(halfHundredths, ceiling);
        negative = r.order > 0 && r.x.negative;
    } else {
        Natural difference;
        assign(difference, s);
        subtract(difference, halfHundredths);
        assign(halfHundredths, difference);
    }
    return printRounded(negative, halfHundredths, r.k, out);
}

} // namespace

int discriminantSign(const std::array<Decimal, 3> &abc)
{
    Integers n;
    setIntegers(abc, n);
    Integer d;
    setDiscriminant(n, d);
    if (d.magnitude.size == 0)
        return 0;
    return d.negative ? -1 : 1;
}

char *printLinearSolution(const std::array<Decimal, 3> &abc, char *out)
{
    Integers n;
    setIntegers(abc, n);
    return printNegatedQuotient(n.c, n.b.magnitude, n.b.negative, out);
}

char *printDoubleRoot(const std::array<Decimal, 3> &abc, char *out)
{
    Integers n;
    setIntegers(abc, n);
    Natural k;
    assign(k, n.a.magnitude);
    multiply(k, 2);
    return printNegatedQuotient(n.b, k, n.a.negative, out);
}

char *printTwoRoots(const std::array<Decimal, 3> &abc, const char *separator, char *out)
{
    Roots r;
    setRoots(abc, r);
    out = printRoot(r, r.aNegative, out);
    const std::size_t length = std::strlen(separator);
    out = std::copy_n(separator, length, out);
    return printRoot(r, !r.aNegative, out);
}
