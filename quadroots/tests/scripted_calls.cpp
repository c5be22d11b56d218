// A library that the tests preload into quadroots to script two of its
// calls, for what no real file gives at will: a size of 2 GiB without the
// disk space, an fstat that fails, a write cut short. The environment
// variable SCRIPTED_CALLS holds the script, steps apart by spaces:
//
//   fstat=N       every fstat reports a size of N bytes
//   fstat=EPERM   every fstat fails with EPERM
//   write=K       the program's first write writes at most K bytes
//
// Every other call goes through as it is. Each call changed appends its
// name and a line end to the file "scripted-calls" in the working
// directory, which tells a test that the script reached the program.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the script asks; negative where it leaves the call alone.
long long fstatSize = -1;
bool fstatFails = false;
long long firstWriteBytes = -1;
bool firstWriteDone = false;

// The write system call itself, which this library's write stands in front
// of for the program. The C library's own writes, dprintf's below among
// them, do not come to this library's write.
ssize_t writeThrough(int fd, const void *data, std::size_t size)
{
    return syscall(SYS_write, fd, data, size);
}

// Whether text starts with prefix; if so, skips it.
bool skip(const char *&text, std::string_view prefix)
{
    if (std::strncmp(text, prefix.data(), prefix.size()) != 0)
        return false;
    text += prefix.size();
    return true;
}

// A count of bytes from text on, up to the end of its step.
bool readCount(const char *&text, long long &count)
{
    char *end = nullptr;
    count = std::strtoll(text, &end, 10);
    if (end == text || count < 0)
        return false;
    text = end;
    return true;
}

// Reads one step from text on.
bool readStep(const char *&text)
{
    if (skip(text, "write="))
        return readCount(text, firstWriteBytes);
    if (!skip(text, "fstat="))
        return false;
    if (skip(text, "EPERM")) {
        fstatFails = true;
        return true;
    }
    return readCount(text, fstatSize);
}

[[gnu::constructor]] void readScript()
{
    const char *script = std::getenv("SCRIPTED_CALLS");
    if (script == nullptr)
        return;
    for (const char *text = script; *text != '\0';) {
        if (*text == ' ') {
            ++text;
            continue;
        }
        if (!readStep(text) || (*text != ' ' && *text != '\0')) {
            (void)dprintf(STDERR_FILENO, "scripted_calls: cannot read SCRIPTED_CALLS: %s\n", script);
            _exit(125);
        }
    }
}

// Appends the name of a call changed to the file of calls changed.
void recordChanged(const char *call)
{
    const int changed = open("scripted-calls", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (changed < 0)
        return;
    (void)dprintf(changed, "%s\n", call);
    (void)close(changed);
}

} // namespace

// The C library's declarations name the parameters with names reserved for
// it. Built with the program's flags, this fstat takes the symbol that the
// C library's header gives the program's: fstat64 on 64-bit machines,
// __fstat64_time64 on 32-bit ones.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int fstat(int fd, struct stat *st) noexcept
{
    if (fstatFails) {
        recordChanged("fstat");
        errno = EPERM;
        return -1;
    }
    const int status = fstatat(fd, "", st, AT_EMPTY_PATH);
    if (status != 0 || fstatSize < 0)
        return status;
    recordChanged("fstat");
    st->st_size = static_cast<off_t>(fstatSize);
    return 0;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void *data, std::size_t size)
{
    if (firstWriteBytes < 0 || firstWriteDone)
        return writeThrough(fd, data, size);
    firstWriteDone = true;
    recordChanged("write");
    return writeThrough(fd, data, std::min(size, static_cast<std::size_t>(firstWriteBytes)));
}
