// FortifyProbe.cpp: calls whose bounds only a run can check, compiled with the programs'
// flags. Under _FORTIFY_SOURCE the compiler turns them into checked calls (__read_chk,
// __memcpy_chk), which Build.HardenedByDefault looks for in this object.
#include <unistd.h>

#include <cstring>

ssize_t ReadInto(int fd, std::size_t length, char* out)
{
    char block[16];
    const ssize_t got = read(fd, block, length);
    std::memcpy(out, block, sizeof block);
    return got;
}

void CopyInto(char* out, const char* in, std::size_t length)
{
    char block[16];
    std::memcpy(block, in, length);
    std::memcpy(out, block, sizeof block);
}
