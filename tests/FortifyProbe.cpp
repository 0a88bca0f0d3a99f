// FortifyProbe.cpp: a copy whose bound only a run can check, compiled with the programs'
// flags. Under _FORTIFY_SOURCE the compiler (GCC or Clang) turns it into a checked call,
// __memcpy_chk, which Build.HardenedByDefault looks for in this object.
#include <cstring>

void CopyInto(char* out, const char* in, std::size_t length)
{
    char block[16];
    std::memcpy(block, in, length);
    std::memcpy(out, block, sizeof block);
}
