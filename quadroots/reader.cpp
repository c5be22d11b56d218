#include "reader.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

#include <emmintrin.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char readError[] = "Ошибка чтения файла";

// Past 10^308 the power is infinite and a fraction digit adds exactly zero.
constexpr int finitePowers = std::numeric_limits<double>::max_exponent10;

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// The sixteen bytes at p less '0', wrapping: the bytes from '0' to '0' + n
// are those whose offset, taken unsigned, is at most n.
__m128i offsets(const char *p)
{
    return _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi8('0'));
}

// The bits of the offsets that are at most span.
unsigned withinSpan(__m128i offsets, __m128i span)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(offsets, span), span)));
}

// Skips the bytes from '0' to highest, sixty-four and then sixteen at a
// time; of sixty-four, only the largest offset needs a test.
const char *skipRange(const char *p, const char *end, char highest)
{
    const __m128i span = _mm_set1_epi8(static_cast<char>(highest - '0'));
    while (end - p >= 64) {
        const __m128i largest = _mm_max_epu8(_mm_max_epu8(offsets(p), offsets(p + 16)),
                                             _mm_max_epu8(offsets(p + 32), offsets(p + 48)));
        if (withinSpan(largest, span) != 0xFFFF)
            break;
        p += 64;
    }
    while (end - p >= 16) {
        const unsigned marks = withinSpan(offsets(p), span);
        if (marks != 0xFFFF)
            return p + std::countr_one(marks);
        p += 16;
    }
    while (p != end && *p >= '0' && *p <= highest)
        ++p;
    return p;
}

// Integer digits fold as value * 10 + d. Leading zeros keep the value at
// zero and an infinite value stays infinite, so only the digits in between,
// at most 310 of them, take part in the arithmetic.
const char *takeInteger(Field &field, const char *p, const char *end)
{
    if (field.value == 0)
        p = skipRange(p, end, '0');
    for (; p != end && isDigit(*p) && !std::isinf(field.value); ++p)
        field.value = field.value * 10 + (*p - '0');
    return skipRange(p, end, '9');
}

// Fraction digits are added one by one, each as d / 10^drob.
const char *takeFraction(Field &field, const char *p, const char *end)
{
    for (; p != end && isDigit(*p) && field.drob <= finitePowers; ++p, ++field.drob)
        field.value = field.value + (*p - '0') / std::pow(10.0, field.drob);
    return skipRange(p, end, '9');
}

// A multiplication, so that a lone minus sign gives -0.0.
double fieldValue(const Field &field)
{
    return field.value * field.znak;
}

std::optional<Coefficients> unreadable()
{
    // The console message is all the user is told; if it fails, nothing is.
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
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxFileSize)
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
    if (p != end && !field.started) {
        field.started = true;
        if (*p == '-') {
            field.znak = -1.0;
            ++p;
        }
    }
    for (;;) {
        p = field.drob == 0 ? takeInteger(field, p, end) : takeFraction(field, p, end);
        if (p == end || *p == ' ')
            return p;
        if (*p != '.' || field.drob != 0)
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
    if (content.size > maxFileSize)
        return false;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // Every space separates, and the three fields take exactly two.
    while ((p = takeField(content.field, p, end)) != end) {
        if (p == nullptr || content.countSpace == content.slots.size())
            return false;
        content.slots[content.countSpace++] = fieldValue(content.field);
        content.field = Field{};
        ++p;
    }
    return true;
}

std::optional<Coefficients> coefficients(const Content &content)
{
    if (content.countSpace != content.slots.size())
        return std::nullopt;
    return Coefficients{content.slots[0], content.slots[1], fieldValue(content.field)};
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
