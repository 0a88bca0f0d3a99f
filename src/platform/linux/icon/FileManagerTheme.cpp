// FileManagerTheme.cpp: each theme source read as its file manager reads it.
#include "platform/linux/icon/FileManagerTheme.h"

#include "platform/linux/FileSystem.h"
#include "platform/linux/icon/FolderOpener.h"
#include "platform/linux/icon/Gtk2ThemeName.h"
#include "platform/linux/icon/IconThemeName.h"
#include "platform/linux/icon/KdeIconTheme.h"
#include "platform/linux/icon/LxqtIconTheme.h"

status_t FileManagerIconThemeName(const FileManagerProfile& profile, std::string* name)
{
    switch (profile.theme_source) {
    case ThemeSource::kGtk2:
        return Gtk2IconThemeName(name);
    case ThemeSource::kKdeGlobals:
        return KdeIconThemeName(KdeGlobalsFiles(), name);
    case ThemeSource::kLxqt:
        // A failed read or a found name ends the search here; a successful read that leaves the
        // name empty goes on to the desktop's theme.
        if (const status_t read =
                LxqtIconThemeName(Files(), LxqtConfigFiles(XdgFoldersOfProcess()), name);
            read != B_OK || !name->empty())
            return read;
        break;
    case ThemeSource::kGtk:
        break;
    }
    // Reached for kGtk, and for kLxqt when its files name no theme; kGtk2 and kKdeGlobals return
    // their reader's result as is.
    return DesktopIconThemeName(name);
}
