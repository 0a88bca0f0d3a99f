// StatxFails.cpp: runs a program whose statx calls by path fail with a given errno, through a
// seccomp filter, as a failing disk or a full kernel would make them fail. GIO's file
// queries stat with statx; the program's own stats use other calls and are untouched.
// Usage: statx_fails ERRNO PROGRAM [ARGUMENT...]; exits 77 when no filter can be set.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kNoFilter = 77;
constexpr std::uint32_t kAtFdcwd = 0xffffff9c;  // AT_FDCWD, -100, as 32 bits

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::uint32_t error = std::uint32_t(std::atoi(argv[1]));
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_statx, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAtFdcwd, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        return kNoFilter;
    execv(argv[2], argv + 2);
    return 127;
}
