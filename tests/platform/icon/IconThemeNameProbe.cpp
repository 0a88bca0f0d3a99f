// IconThemeNameProbe.cpp: prints the name of the icon theme this process follows, for
// tests that run it with a display and settings of their own; a failed read of the
// settings exits with status 1.
#include <cstdio>

#include "platform/linux/icon/IconThemeName.h"

int main()
{
    std::string name;
    if (DesktopIconThemeName(&name) != B_OK)
        return 1;
    std::printf("%s\n", name.c_str());
    return 0;
}
