#include "output.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

namespace {

// Waits until standard output takes more. Its open file may be
// non-blocking: a program run before in the terminal may have left
// O_NONBLOCK on the one the shell shares, whose flags stay as they are.
// The write that follows tells how the wait ended. Where poll fails, as
// under a limit of no descriptors at all, pselect of none waits a tenth
// of a second instead.
void awaitRoom()
{
    pollfd room{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&room, 1, -1) >= 0)
        return;
    constexpr timespec retry{.tv_sec = 0, .tv_nsec = 100'000'000};
    if (pselect(0, nullptr, nullptr, nullptr, &retry, nullptr) != 0 && errno != EINTR)
        endWithError("pselect");
}

// The rest of a line that a failed write cut: empty, or the end of one of
// the program's constant lines. It goes out before anything new, so that
// no line is glued to a cut one. One is enough, since the heartbeat and
// the handler never write at once: it is touched only with the answered
// signals blocked, or by the handler, which runs with them blocked.
std::string_view unwritten;

// Writes text straight to the descriptor, finishing it after a short count,
// as a disk that fills gives. Returns what an error, such as a full disk,
// left unwritten. No signal cuts a write: the answered ones are blocked.
std::string_view writeOut(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            awaitRoom();
            continue;
        }
        if (n <= 0)
            return text;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace

void writeLine(std::string_view line)
{
    unwritten = writeOut(unwritten);
    if (!unwritten.empty())
        return;
    const std::string_view rest = writeOut(line);
    if (rest.size() < line.size())
        unwritten = rest;
}

void endWithError(const char *call)
{
    const char *error = strerrordesc_np(errno);
    for (const char *part : {"signals: ", call, ": ", error != nullptr ? error : "unknown error", "\n"})
        if (write(STDERR_FILENO, part, std::strlen(part)) < 0)
            break;
    _exit(1);
}
