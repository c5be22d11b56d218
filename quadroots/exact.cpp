// The equation a·x² + b·x + c = 0 solved on whole numbers, exactly. A
// worked example, the file "1 0 -2", that is x² − 2 = 0:
//
// 1. The fields at one exponent. Each field is ±digits · 10^exponent; all
//    three are multiplied by the power of ten that makes the one of the
//    smallest exponent whole, which leaves the roots as they are. Here
//    a = 1, b = 0 and c = −2 are whole already.
// 2. D = b² − 4ac = 0 + 8 = 8, above 0: two roots, (−b ± √8) / 2a.
// 3. A root is counted in halves of its last printed place, 200 to the
//    unit here (halvesPerUnit). With x = −b and k = 2a, the roots are
//    (x ± √D) / k, and √D in halves is ⌊200 · √8⌋ = ⌊√(40000 · 8)⌋ =
//    ⌊√320000⌋ = 565 (565² = 319225, 566² = 320356), by the school method.
// 4. The first root, (0 + √8) / 2 = 1.414…: its hundredths rounded, halves
//    away from zero, are ⌊(200 · (x + √D) + k) / 2k⌋ = ⌊(565 + 2) / 4⌋ =
//    141, printed "1.41".
// 5. The second, (0 − √8) / 2, is as large and negative: "-1.41".
//
// solver.cpp puts them into its sentence: "Корни уравнения: 1.41, -1.41".
#include "exact.h"
#include "natural.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Both scales multiply a Natural as a single limb.
static_assert(halvesSquared < base, "a factor of a single limb");

// A whole number as its sign and magnitude; the sign of 0 means nothing.
struct Integer {
    Natural magnitude;
    bool negative = false;
};

struct Integers {
    Integer a, b, c;
};

// a, b and c as whole numbers, all three times the power of ten that makes
// the one of the smallest exponent whole.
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
        setDigits({d.digits.data(), d.count}, fields[i]->magnitude);
        if (d.count != 0)
            scale(fields[i]->magnitude, static_cast<std::size_t>(d.exponent - exponent));
    }
}

// b² − 4ac in full.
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

// Prints v / k rounded, halves away from zero, given the sign of v and
// ⌊halvesPerUnit · |v|⌋, its size in halves of the last place. The
// rounded value in units of the last place is ⌊(halves + k) / 2k⌋: the
// floor taken of the halves first changes nothing, k being whole.
void printRounded(bool negative, Natural &halves, const Natural &k, PrintedNumber &number)
{
    Natural twoK;
    assign(twoK, k);
    multiply(twoK, 2);
    add(halves, k);
    std::array<char, maxRootDigits + printedPlaces> digits;
    const auto count = static_cast<std::size_t>(writeQuotient(halves, twoK, digits.data()) - digits.data());
    // The digits before the point, "0" when there are none; then the point
    // and the last printedPlaces digits, zeros in front of those there are.
    const std::size_t fraction = std::min(count, printedPlaces);
    char *out = number.text.data();
    if (negative)
        *out++ = '-';
    if (count > printedPlaces)
        out = std::copy_n(digits.data(), count - printedPlaces, out);
    else
        *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, printedPlaces - fraction, '0');
    out = std::copy_n(digits.data() + count - fraction, fraction, out);
    number.length = static_cast<std::size_t>(out - number.text.data());
}

// Prints −p / q for whole numbers p and q, q not 0, given as p and the
// magnitude and sign of q.
void printNegatedQuotient(const Integer &p, const Natural &q, bool qNegative, PrintedNumber &number)
{
    Natural halves;
    assign(halves, p.magnitude);
    multiply(halves, halvesPerUnit);
    const bool negative = p.magnitude.size != 0 && p.negative == qNegative;
    printRounded(negative, halves, q, number);
}

// The two roots (−b ± √D) / 2a, D above 0, written (x ± √D) / k with
// k = 2|a| and x = −b for a > 0, b for a < 0 (the numerator and the
// denominator both negated).
struct Roots {
    Integer x;
    Natural k;
    SquareRoot root;      // of halvesSquared · D: ⌊√D in halves⌋, and whether that is exact
    int xAgainstRoot = 0; // the sign of x² − D, which is that of |x| − √D
};

void setRoots(const Integers &n, const Natural &d, Roots &r)
{
    assign(r.x.magnitude, n.b.magnitude);
    r.x.negative = n.b.negative == n.a.negative;
    assign(r.k, n.a.magnitude);
    multiply(r.k, 2);
    Natural y;
    assign(y, d);
    multiply(y, halvesSquared);
    setSquareRoot(y, r.root);
    Natural x2;
    product(r.x.magnitude, r.x.magnitude, x2);
    r.xAgainstRoot = compare(x2, d);
}

// Prints (x + √D) / k, or (x − √D) / k when minus, from the sign of its
// numerator v = x ± √D and v's size in halves, ⌊h · |v|⌋ for h =
// halvesPerUnit, from h · |x| and root = ⌊h · √D⌋. A worked line for each
// sign case follows, with h = 200, then printRounded's ⌊(halves + k) / 2k⌋.
void printRoot(const Roots &r, bool minus, PrintedNumber &number)
{
    Natural halves;
    assign(halves, r.x.magnitude);
    multiply(halves, halvesPerUnit);
    const Natural &root = r.root.floor;
    bool negative = minus;
    if (r.x.negative == minus) {
        // x and ±√D of one sign: |v| = |x| + √D, of the sign of ±√D.
        // x² − 3x + 2, x = 3, D = 1, k = 2, +√D: 600 + 200 = 800 halves,
        // ⌊802 / 4⌋ = 200, "2.00".
        add(halves, root);
    } else if (r.xAgainstRoot >= 0) {
        // |v| = |x| − √D, of the sign of x, or none when it is 0; and
        // ⌊h · (|x| − √D)⌋ = h · |x| − ⌈h · √D⌉, h · |x| being whole.
        // x² − 6x + 2, x = 6, D = 28, k = 2, −√D: ⌊200 · 5.29…⌋ = 1058,
        // 1200 − 1059 = 141 halves (⌊200 · 0.708…⌋), ⌊143 / 4⌋ = 35, "0.35".
        Natural ceiling;
        assign(ceiling, root);
        add(ceiling, r.root.exact ? 0 : 1);
        subtract(halves, ceiling);
        negative = r.xAgainstRoot > 0 && r.x.negative;
    } else {
        // |v| = √D − |x|, of the sign of ±√D.
        // x² + x − 2, x = −1, D = 9, k = 2, +√D: 600 − 200 = 400 halves,
        // ⌊402 / 4⌋ = 100, "1.00".
        Natural difference;
        assign(difference, root);
        subtract(difference, halves);
        assign(halves, difference);
    }
    printRounded(negative, halves, r.k, number);
}

} // namespace

Solutions solveExactly(const std::array<Decimal, 3> &abc)
{
    Integers n;
    setIntegers(abc, n);
    Solutions s;
    if (n.a.magnitude.size == 0) { // −c / b
        s.count = 1;
        printNegatedQuotient(n.c, n.b.magnitude, n.b.negative, s.numbers[0]);
        return s;
    }
    Integer d;
    setDiscriminant(n, d);
    if (d.magnitude.size == 0) { // −b / 2a
        s.count = 1;
        Natural k;
        assign(k, n.a.magnitude);
        multiply(k, 2);
        printNegatedQuotient(n.b, k, n.a.negative, s.numbers[0]);
    } else if (!d.negative) {
        s.count = 2;
        Roots r;
        setRoots(n, d.magnitude, r);
        // +√D over a negative 2a is −√D over k.
        printRoot(r, n.a.negative, s.numbers[0]);
        printRoot(r, !n.a.negative, s.numbers[1]);
    } // else no root: D is below 0
    return s;
}
