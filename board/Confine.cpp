#include "board/Confine.h"

#include <seccomp.h>

#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <time.h>
#include <vector>

namespace {

// One system call a confined verifier may make, with what its arguments must
// be (each condition must hold; none: any arguments).
struct Allowed {
    int call;
    std::vector<scmp_arg_cmp> only;
};

scmp_arg_cmp argumentIs(unsigned argument, scmp_datum_t value)
{
    return {argument, SCMP_CMP_EQ, value, 0};
}

// Memory may be made readable and writable, never executable: a verifier
// runs no code it did not start with.
scmp_arg_cmp notExecutable(unsigned protection)
{
    return {protection, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0};
}

// What a verifier calls once it is confined, as strace shows it for a loop
// of verifications of the game's won runs and of the largest replays the
// board takes: the replays read on standard input, the verdicts written,
// malloc's heap grown and given back (brk), its large blocks mapped and
// unmapped; beside them what glibc's malloc does on its own on paths a
// verification can reach (mremap for a large block that grows, madvise and
// mprotect as it gives memory back or grows a heap), and the end. The rules'
// time is read on the monotonic clock, which the kernel's vDSO answers
// without a system call where the clock source allows, and the kernel where
// not. Nothing it cannot need: no read but of its input, no futex (one
// thread never waits on a lock), no rt_sigreturn (no signal has a handler),
// no other clock.
std::vector<Allowed> allowedCalls()
{
    return {
        // The replays, on standard input.
        {SCMP_SYS(read), {argumentIs(0, 0)}},
        // The verdicts, on standard output.
        {SCMP_SYS(write), {argumentIs(0, 1)}},
        // What goes wrong, on standard error: the board's own, its log.
        {SCMP_SYS(write), {argumentIs(0, 2)}},
        {SCMP_SYS(brk), {}},
        {SCMP_SYS(mmap), {notExecutable(2)}},
        {SCMP_SYS(munmap), {}},
        {SCMP_SYS(mremap), {}},
        {SCMP_SYS(madvise), {}},
        {SCMP_SYS(mprotect), {notExecutable(2)}},
        {SCMP_SYS(clock_gettime), {argumentIs(0, CLOCK_MONOTONIC)}},
        {SCMP_SYS(exit_group), {}},
        {SCMP_SYS(exit), {}},
    };
}

struct FilterRelease {
    void operator()(void* filter) const { seccomp_release(filter); }
};

bool failed(int result, const char* doing, std::string& why)
{
    if (result == 0)
        return false;
    why = std::string("the verifier could not ") + doing + ": " + std::strerror(-result);
    return true;
}

}

bool confineVerifier(std::string& why)
{
    // Anything else kills the whole process, not one thread: it has nothing to
    // answer once it tries what it may not.
    const std::unique_ptr<void, FilterRelease> filter(seccomp_init(SCMP_ACT_KILL_PROCESS));
    if (!filter) {
        why = "the verifier could not set up its system call filter";
        return false;
    }
    for (const Allowed& allowed : allowedCalls()) {
        const int result = seccomp_rule_add_array(filter.get(), SCMP_ACT_ALLOW, allowed.call,
                                                  static_cast<unsigned>(allowed.only.size()), allowed.only.data());
        if (failed(result, "allow a system call in its filter", why))
            return false;
    }
    // Loading it sets no_new_privs too: no program started later (none can
    // be) could gain rights the verifier has not.
    return !failed(seccomp_load(filter.get()), "load its system call filter", why);
}
