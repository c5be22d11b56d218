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

// Past 10^308 the power is infinite and a fraction digit adds exactly zero.
constexpr int finitePowers = static_cast<int>(powersOfTen.size()) - 1;

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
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
        field.value = field.value + (*p - '0') / powersOfTen[static_cast<std::size_t>(field.drob)];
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
