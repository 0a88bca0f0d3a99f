// FileManagerTheme.cpp: each theme source read as its file manager reads it.
#include "platform/linux/icon/FileManagerTheme.h"

#include "platform/linux/icon/Gtk2ThemeName.h"
#include "platform/linux/icon/IconThemeName.h"

std::string FileManagerIconThemeName(const FileManagerProfile& profile)
{
    switch (profile.theme_source) {
    case ThemeSource::kGtk2:
        return Gtk2IconThemeName();
    case ThemeSource::kGtk:
    case ThemeSource::kKdeGlobals:
        break;
    }
    return DesktopIconThemeName();
}
