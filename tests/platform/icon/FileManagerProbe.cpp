// FileManagerProbe.cpp: prints which file manager this process draws icons for and the
// icon theme it takes from that file manager's source, for tests that run it with
// settings of their own.
#include <cstdio>

#include "platform/linux/icon/FileManagerTheme.h"

int main()
{
    const FileManagerProfile& profile = UsersProfile();
    std::string name;
    FileManagerIconThemeName(profile, &name);
    std::printf("%s %s\n", profile.name, name.c_str());
    return 0;
}
