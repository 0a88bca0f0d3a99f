// FileManagerProbe.cpp: prints which file manager this process draws icons for and the
// icon theme it takes from that file manager's source, for tests that run it with
// settings of their own; a failed read of the settings exits with status 1.
#include <cstdio>

#include "platform/linux/icon/FileManagerTheme.h"

int main()
{
    const FileManagerProfile& profile = UsersProfile();
    std::string name;
    if (FileManagerIconThemeName(profile, &name) != B_OK)
        return 1;
    std::printf("%s %s\n", profile.name, name.c_str());
    return 0;
}
