#include "reader.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char readError[] = "Ошибка чтения файла";

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Whether the eight bytes at p are all digits. A byte is a digit exactly
// when neither subtracting '0' from it nor adding 0x46 ('9' + 0x46 = 0x7F)
// sets its high bit. Borrows and carries only run upwards from a non-digit,
// so the lowest one always shows.
bool eightDigits(const char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return (((w - 0x3030303030303030) | (w + 0x4646464646464646)) & 0x8080808080808080) == 0;
}

// The end of the run of digits that starts at i.
int digitsEnd(int i, int end, const char *arr)
{
    while (end - i >= 8 && eightDigits(arr + i))
        i += 8;
    while (i < end && isDigit(arr[i]))
        ++i;
    return i;
}

// The digits arr[start, end) accumulated as value * 10 + d. Leading zeros
// keep the value at zero and an infinite value stays infinite, so only the
// digits in between, at most 309 of them, take part in the arithmetic.
double integerValue(int start, int end, const char *arr)
{
    while (start < end && arr[start] == '0')
        ++start;
    double value = 0.0;
    for (int i = start; i < end && !std::isinf(value); ++i)
        value = value * 10 + (arr[i] - '0');
    return value;
}

// Adds the fraction digits arr[start, end) one by one, each as d / 10^drob.
// Past 10^308 the power is infinite and a digit adds exactly zero, so only
// the first 308 digits take part.
double addFraction(double value, int start, int end, const char *arr)
{
    constexpr int finitePowers = std::numeric_limits<double>::max_exponent10;
    const int last = end - start > finitePowers ? start + finitePowers : end;
    int drob = 1;
    for (int i = start; i < last; ++i, ++drob)
        value = value + (arr[i] - '0') / std::pow(10.0, drob);
    return value;
}

std::optional<Coefficients> unreadable()
{
    // The console message is all the user is told; if it fails, nothing is.
    (void)std::fputs(readError, stdout);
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

// A zeroed buffer of size bytes with all its pages in place: faulting them
// in one by one while reading a large file would cost more than the read.
char *mapBuffer(size_t size)
{
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    return static_cast<char *>(p);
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

// What the bytes of an open file gave, and whether they could be read.
struct Reading {
    std::optional<Coefficients> triple;
    bool readable;
};

Reading readOpenFile(int fd)
{
    off_t size = fileSize(fd);
    if (size < 0)
        return {std::nullopt, false};
    if (size > maxFileSize)
        return {std::nullopt, true};
    // One byte more, so that an empty file still gets a buffer of its own.
    const size_t capacity = static_cast<size_t>(size) + 1;
    char *arr = mapBuffer(capacity);
    if (!arr)
        return {std::nullopt, false};
    ssize_t got = readAll(fd, arr, capacity - 1);
    Reading reading{std::nullopt, got >= 0};
    if (reading.readable)
        reading.triple = parseCoefficients({arr, static_cast<size_t>(got)});
    munmap(arr, capacity);
    return reading;
}

} // namespace

std::optional<double> getCoeff(int start, int end, const char *arr)
{
    double znak = 1.0;
    if (start < end && arr[start] == '-') {
        znak = -1.0;
        ++start;
    }
    const int point = digitsEnd(start, end, arr);
    double value = integerValue(start, point, arr);
    if (point < end) {
        if (arr[point] != '.' || digitsEnd(point + 1, end, arr) != end)
            return std::nullopt;
        value = addFraction(value, point + 1, end, arr);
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
    std::size_t countSpace = 0;
    for (std::size_t i = content.find(' '); i != std::string_view::npos; i = content.find(' ', i + 1)) {
        if (countSpace == index.size())
            return std::nullopt;
        index[countSpace++] = static_cast<int>(i);
    }
    if (countSpace != index.size())
        return std::nullopt;

    std::array<double, 3> slots{};
    int startIndex = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const int end = i < countSpace ? index[i] : size;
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
    Reading reading = readOpenFile(fd);
    close(fd);
    if (!reading.readable)
        return unreadable();
    return reading.triple;
}
