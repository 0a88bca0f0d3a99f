// IconThemeNameProbe.cpp: prints the name of the icon theme this process follows, for
// tests that run it with a display and settings of their own.
#include <cstdio>

#include "platform/linux/icon/IconThemeName.h"

int main()
{
    std::printf("%s\n", DesktopIconThemeName().c_str());
    return 0;
}
