#include "reader.h"
#include "powers_of_ten.h"
#include "scan.h"

#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char readError[] = "Ошибка чтения файла";

static_assert(powersOfTen.size() == static_cast<std::size_t>(lastFinitePlace) + 1,
              "a power of ten for each place a field keeps");

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Puts a digit taken among the written ones. Zeros before the first
// non-zero digit are not significant and are dropped; those after it are
// only counted, and stored once a non-zero digit follows them, so that
// written never ends in a zero. A field stores at most maxSignificantDigits.
void keepDigit(Field &field, int digit)
{
    Decimal &written = field.written;
    if (digit == 0) {
        field.zeros += written.count != 0 ? 1 : 0;
        return;
    }
    for (; field.zeros > 0; --field.zeros)
        written.digits[written.count++] = 0;
    written.digits[written.count++] = static_cast<std::uint8_t>(digit);
}

// A minus sign counts only as the field's first byte.
const char *takeSign(Field &field, const char *p, const char *end)
{
    if (p == end || field.started)
        return p;
    field.started = true;
    if (*p != '-')
        return p;
    field.znak = -1.0;
    return p + 1;
}

// Integer digits fold as value · 10 + d. Two runs of digits cannot change
// the value, and skipRange steps over them fast: leading zeros (0 · 10 + 0
// is 0), and the digits after the one that made the value infinite. So at
// most maxIntegerDigits + 1 digits take part in the arithmetic, however
// long the field.
const char *takeInteger(Field &field, const char *p, const char *end)
{
    if (field.value == 0)
        p = skipRange(p, end, '0');
    for (; p != end && isDigit(*p) && !std::isinf(field.value); ++p) {
        field.value = field.value * 10 + (*p - '0');
        keepDigit(field, *p - '0');
    }
    return skipRange(p, end, '9');
}

// Fraction digits add d / 10^drob one by one. Once the value is infinite,
// or past lastFinitePlace, a digit adds nothing, and skipRange steps over
// the rest fast. The written number drops the same digits.
const char *takeFraction(Field &field, const char *p, const char *end)
{
    if (std::isinf(field.value))
        return skipRange(p, end, '9');
    for (; p != end && isDigit(*p) && field.drob <= lastFinitePlace; ++p, ++field.drob) {
        field.value = field.value + (*p - '0') / powersOfTen[static_cast<std::size_t>(field.drob)];
        keepDigit(field, *p - '0');
    }
    return skipRange(p, end, '9');
}

// A multiplication, so that a lone minus sign gives -0.0.
double fieldValue(const Field &field)
{
    return field.value * field.znak;
}

// The fraction digits taken: drob is the place of the next one, and 0
// before the point.
int fractionDigitsTaken(const Field &field)
{
    return field.drob == 0 ? 0 : field.drob - 1;
}

// The number the digits write, written · 10^exponent: the zeros after
// written raise it, the fraction digits lower it. "1200" is 12 · 10^(2 - 0),
// "120.50" is 1205 · 10^(1 - 2).
Decimal writtenValue(const Field &field)
{
    Decimal d = field.written;
    d.exponent = field.zeros - fractionDigitsTaken(field);
    d.negative = field.znak < 0;
    return d;
}

std::optional<Coefficients> unreadable()
{
    // The console message is all the user is told; if it fails, nothing is.
    // It waits in the stdout buffer until the program ends.
    (void)std::fputs(readError, stdout);
    return std::nullopt;
}

// What the bytes of an open file gave, and whether they could be read.
struct Reading {
    std::optional<Coefficients> triple;
    bool readable;
};

// Reads to the end of the file, or until its content is known invalid. A
// regular file whose size alone makes it invalid is not read at all; for
// other kinds the size says nothing, so they are read whatever it is.
Reading readOpenFile(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return {std::nullopt, false};
    if (S_ISREG(st.st_mode) && tooLarge(static_cast<std::uint64_t>(st.st_size)))
        return {std::nullopt, true};
    static char buffer[readBufferSize];
    Content content;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0)
            return {std::nullopt, false};
        if (n == 0)
            return {coefficients(content), true};
        if (!takeBytes(content, {buffer, static_cast<std::size_t>(n)}))
            return {std::nullopt, true};
    }
}

} // namespace

const char *takeField(Field &field, const char *p, const char *end)
{
    p = takeSign(field, p, end);
    for (;;) {
        p = field.drob == 0 ? takeInteger(field, p, end) : takeFraction(field, p, end);
        if (p == end || *p == ' ')
            return p;
        // Digits stopped at another byte: only a first point lets them go
        // on, as fraction digits.
        const bool firstPoint = *p == '.' && field.drob == 0;
        if (!firstPoint)
            return nullptr;
        field.drob = 1;
        ++p;
    }
}

std::optional<double> getCoeff(std::size_t start, std::size_t end, const char *arr)
{
    Field field;
    if (takeField(field, arr + start, arr + end) != arr + end)
        return std::nullopt;
    return fieldValue(field);
}

bool takeBytes(Content &content, std::string_view bytes)
{
    content.size += bytes.size();
    if (tooLarge(content.size))
        return false;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    for (;;) {
        p = takeField(content.fields[content.countSpace], p, end);
        if (p == end)
            return true;
        // A byte broke the field, or a space ended it. Every space
        // separates, and the three fields take exactly two.
        if (p == nullptr || content.countSpace == content.fields.size() - 1)
            return false;
        ++content.countSpace;
        ++p;
    }
}

std::optional<Coefficients> coefficients(const Content &content)
{
    if (content.countSpace != content.fields.size() - 1)
        return std::nullopt;
    const auto &[a, b, c] = content.fields;
    return Coefficients{
        fieldValue(a), fieldValue(b), fieldValue(c), {writtenValue(a), writtenValue(b), writtenValue(c)}};
}

std::optional<Coefficients> parseCoefficients(std::string_view content)
{
    Content state;
    if (!takeBytes(state, content))
        return std::nullopt;
    return coefficients(state);
}

std::optional<Coefficients> readFile(const char *name)
{
    const int fd = open(name, O_RDONLY);
    if (fd < 0)
        return unreadable();
    const Reading reading = readOpenFile(fd);
    close(fd);
    if (!reading.readable)
        return unreadable();
    return reading.triple;
}
