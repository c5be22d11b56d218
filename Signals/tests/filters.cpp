#include "filters.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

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

// The system calls that glibc may make for each kind: 32-bit targets
// have a pselect and a ppoll with a 64-bit time_t too, which glibc tries
// first, and poll is ppoll where the target has no call of its own for it.
std::vector<long> callsOf(Refusal refusal)
{
    switch (refusal) {
    case Refusal::sigprocmask:
        return {SYS_rt_sigprocmask};
    case Refusal::poll:
        return {
#ifdef SYS_poll
            SYS_poll,
#endif
            SYS_ppoll,
#ifdef SYS_ppoll_time64
            SYS_ppoll_time64,
#endif
        };
    case Refusal::pselect:
        break;
    }
    return {
        SYS_pselect6,
#ifdef SYS_pselect6_time64
        SYS_pselect6_time64,
#endif
    };
}

} // namespace

bool refuseCalls(Refusal refusal)
{
    const std::vector<long> refused = callsOf(refusal);
    std::vector<sock_filter> filter{
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        skipUnlessEqual(auditArch, static_cast<std::uint8_t>(1 + 2 * refused.size())),
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (long call : refused) {
        filter.push_back(skipUnlessEqual(static_cast<std::uint32_t>(call), 1));
        filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
    }
    filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return auditArch != 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool sigprocmaskIsRefused()
{
    sigset_t none;
    sigemptyset(&none);
    return refuseCalls(Refusal::sigprocmask) && sigprocmask(SIG_BLOCK, &none, nullptr) != 0 && errno == EPERM;
}
