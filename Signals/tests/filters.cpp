#include "filters.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>

namespace {

// The seccomp architecture of the system calls this program makes, which
// the filter checks before it reads a call's number.
#if defined(__x86_64__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr std::uint32_t auditArch = AUDIT_ARCH_ARM;
#elif defined(__s390x__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_S390X;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr std::uint32_t auditArch = AUDIT_ARCH_PPC64LE;
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr std::uint32_t auditArch = AUDIT_ARCH_MIPSEL64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::uint32_t auditArch = AUDIT_ARCH_RISCV64;
#else
constexpr std::uint32_t auditArch = 0;
#endif

constexpr sock_filter statement(unsigned code, std::uint32_t operand)
{
    return {static_cast<std::uint16_t>(code), 0, 0, operand};
}

constexpr sock_filter skipUnlessEqual(std::uint32_t operand, std::uint8_t skipped)
{
    return {BPF_JMP | BPF_JEQ | BPF_K, 0, skipped, operand};
}

// The calls that glibc may make for each wait that a filter can refuse:
// 32-bit targets have a variant with a 64-bit time_t too, which glibc
// tries first.
constexpr long sigtimedwaitCalls[] = {
    SYS_rt_sigtimedwait,
#ifdef SYS_rt_sigtimedwait_time64
    SYS_rt_sigtimedwait_time64,
#endif
};
constexpr long ppollCalls[] = {
    SYS_ppoll,
#ifdef SYS_ppoll_time64
    SYS_ppoll_time64,
#endif
};
// poll, which is ppoll where the target has no call of its own for it.
constexpr long pollCalls[] = {
#ifdef SYS_poll
    SYS_poll,
#endif
    SYS_ppoll,
#ifdef SYS_ppoll_time64
    SYS_ppoll_time64,
#endif
};
constexpr long pselectCalls[] = {
    SYS_pselect6,
#ifdef SYS_pselect6_time64
    SYS_pselect6_time64,
#endif
};
constexpr long sleepCalls[] = {
#ifdef SYS_nanosleep
    SYS_nanosleep,
#endif
    SYS_clock_nanosleep,
#ifdef SYS_clock_nanosleep_time64
    SYS_clock_nanosleep_time64,
#endif
};

// A system call that the filter refuses, and the error it then fails with.
struct Refusal {
    long call;
    int error;
};

// What the filter refuses for what the parent leaves: timerfd_create fails
// with EMFILE, as it fails when no descriptor is free, and each wait, and
// sigprocmask, with EPERM, as a sandbox's filter makes them fail.
std::vector<Refusal> refusals(Leaves leaves)
{
    std::vector<Refusal> refused;
    const auto refuse = [&](Leaves kind, std::span<const long> calls, int error) {
        if (has(leaves, kind))
            for (long call : calls)
                refused.push_back({call, error});
    };
    refuse(Leaves::timerRefused, std::array{long{SYS_timerfd_create}}, EMFILE);
    refuse(Leaves::sigtimedwaitRefused, sigtimedwaitCalls, EPERM);
    refuse(Leaves::ppollRefused, ppollCalls, EPERM);
    refuse(Leaves::pollRefused, pollCalls, EPERM);
    refuse(Leaves::pselectRefused, pselectCalls, EPERM);
    refuse(Leaves::sleepRefused, sleepCalls, EPERM);
    refuse(Leaves::sigprocmaskRefused, std::array{long{SYS_rt_sigprocmask}}, EPERM);
    return refused;
}

} // namespace

bool refuseCalls(Leaves leaves)
{
    const std::vector<Refusal> refused = refusals(leaves);
    std::vector<sock_filter> filter{
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        skipUnlessEqual(auditArch, static_cast<std::uint8_t>(1 + 2 * refused.size())),
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const Refusal &r : refused) {
        filter.push_back(skipUnlessEqual(static_cast<std::uint32_t>(r.call), 1));
        filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(r.error)));
    }
    filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return auditArch != 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool refusesCalls(Leaves leaves)
{
    return !refusals(leaves).empty();
}

bool timerIsRefused()
{
    return refuseCalls(Leaves::timerRefused) && timerfd_create(CLOCK_MONOTONIC, 0) < 0 && errno == EMFILE;
}
