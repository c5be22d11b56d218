#include "reader.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char readError[] = "Ошибка чтения файла";

// value * 10 + d. Leading zeros keep the value at zero and an infinite value
// stays infinite, so those digits skip the arithmetic: a long field then
// costs a byte test per digit, not a chain of multiplications.
double addIntegerDigit(double value, int d)
{
    if ((value == 0.0 && d == 0) || std::isinf(value))
        return value;
    return value * 10 + d;
}

// value + d / 10^drob. A zero digit adds nothing, and past 10^308 the power
// is infinite, so the digit adds exactly zero: no pow call is needed.
double addFractionDigit(double value, int d, int drob)
{
    if (d == 0 || drob > std::numeric_limits<double>::max_exponent10)
        return value;
    return value + d / std::pow(10.0, drob);
}

std::optional<Coefficients> unreadable()
{
    std::fputs(readError, stdout);
    return std::nullopt;
}

// The size fstat gives, or -1.
off_t fileSize(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    return st.st_size;
}

// Reads up to size bytes into buf: the count read, short only at end of
// file, or -1 on a read error.
ssize_t readAll(int fd, char *buf, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, buf + done, size - done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

std::optional<double> getCoeff(int start, int end, const char *arr)
{
    double value = 0.0;
    double znak = 1.0;
    int drob = 0;

    if (start < end && arr[start] == '-') {
        znak = -1.0;
        ++start;
    }
    for (int i = start; i < end; ++i) {
        char ch = arr[i];
        if (ch == '.') {
            if (drob != 0)
                return std::nullopt;
            drob = 1;
        } else if (ch >= '0' && ch <= '9') {
            if (drob == 0)
                value = addIntegerDigit(value, ch - '0');
            else
                value = addFractionDigit(value, ch - '0', drob++);
        } else {
            return std::nullopt;
        }
    }
    // A multiplication, so that a lone minus sign gives -0.0.
    return value * znak;
}

std::optional<Coefficients> parseCoefficients(std::string_view content)
{
    const char *arr = content.data();
    const int size = static_cast<int>(content.size());

    // Every space separates, and the three fields take exactly two.
    std::array<int, 2> index{};
    int countSpace = 0;
    for (int i = 0; i < size; ++i) {
        if (arr[i] != ' ')
            continue;
        if (countSpace == 2)
            return std::nullopt;
        index[countSpace++] = i;
    }
    if (countSpace != 2)
        return std::nullopt;

    std::array<double, 3> slots{};
    int startIndex = 0;
    for (int i = 0; i < 3; ++i) {
        int end = i < countSpace ? index[i] : size;
        std::optional<double> value = getCoeff(startIndex, end, arr);
        if (!value)
            return std::nullopt;
        slots[i] = *value;
        startIndex = end + 1;
    }
    return Coefficients{slots[0], slots[1], slots[2]};
}

std::optional<Coefficients> readFile(const char *name)
{
    int fd = open(name, O_RDONLY);
    if (fd < 0)
        return unreadable();

    off_t size = fileSize(fd);
    if (size > maxFileSize) {
        close(fd);
        return std::nullopt;
    }
    // One byte more, so that an empty file still gets a buffer of its own.
    char *arr = size < 0 ? nullptr : static_cast<char *>(std::malloc(static_cast<size_t>(size) + 1));
    ssize_t got = arr ? readAll(fd, arr, static_cast<size_t>(size)) : -1;
    close(fd);
    if (got < 0) {
        std::free(arr);
        return unreadable();
    }

    std::optional<Coefficients> triple = parseCoefficients({arr, static_cast<size_t>(got)});
    std::free(arr);
    return triple;
}
