// FileManagers.cpp: the table of file manager profiles, and the choice of the user's.
#include "platform/linux/icon/FileManagers.h"

#include <gio/gio.h>

#include <array>
#include <string>

#include "platform/linux/GObjectPtr.h"

namespace {

constexpr Emblem kNoEmblem = {};
// KDE's file manager draws a link's emblem at 16 px in the icon's bottom right corner, one
// pixel in, over a link and a broken link alike.
constexpr Emblem kDolphinLinkEmblem = {"emblem-symbolic-link", 16, Corner::kBottomRight, 1};

// In FileManager's order.
constexpr std::array<FileManagerProfile, 7> kProfiles = {{
    {"Nautilus", "43.2", ThemeSource::kGtk, kNoEmblem, nullptr, kNoEmblem, true, true, true,
     true, true, false, ThumbnailFrame::kNone, false, false, false},
    {"Thunar", "4.18.4", ThemeSource::kGtk, kNoEmblem, nullptr, kNoEmblem, true, true, false,
     false, true, false, ThumbnailFrame::kNone, false, false, false},
    {"Dolphin", "22.12.3", ThemeSource::kKdeGlobals, kDolphinLinkEmblem,
     "application-octet-stream", kDolphinLinkEmblem, true, true, false, false, true, false,
     ThumbnailFrame::kSoftShadow, true, true, true},
    {"PCManFM", "1.3.2", ThemeSource::kGtk2, kNoEmblem, nullptr, kNoEmblem, true, true, false,
     false, true, false, ThumbnailFrame::kNone, false, false, false},
    {"PCManFM-Qt", "1.2.1", ThemeSource::kGtk, kNoEmblem, nullptr, kNoEmblem, true, true, false,
     false, true, false, ThumbnailFrame::kNone, false, false, false},
    {"Nemo", "5.6.4", ThemeSource::kGtk, kNoEmblem, nullptr, kNoEmblem, true, true, true, true,
     true, false, ThumbnailFrame::kNone, false, false, false},
    {"Caja", "1.26.1", ThemeSource::kGtk, kNoEmblem, nullptr, kNoEmblem, true, true, true, true,
     true, false, ThumbnailFrame::kNone, false, false, false},
}};

struct KnownName {
    std::string_view name;
    FileManager manager;
};

// Desktop file ids that Debian's and the projects' own packages install for each.
constexpr KnownName kApplications[] = {
    {"org.gnome.Nautilus.desktop", FileManager::kNautilus},
    {"nautilus.desktop", FileManager::kNautilus},
    {"nautilus-folder-handler.desktop", FileManager::kNautilus},
    {"thunar.desktop", FileManager::kThunar},
    {"Thunar.desktop", FileManager::kThunar},
    {"thunar-folder-handler.desktop", FileManager::kThunar},
    {"Thunar-folder-handler.desktop", FileManager::kThunar},
    {"org.xfce.Thunar.desktop", FileManager::kThunar},
    {"org.kde.dolphin.desktop", FileManager::kDolphin},
    {"dolphin.desktop", FileManager::kDolphin},
    {"pcmanfm.desktop", FileManager::kPcmanfm},
    {"pcmanfm-qt.desktop", FileManager::kPcmanfmQt},
    {"nemo.desktop", FileManager::kNemo},
    {"caja.desktop", FileManager::kCaja},
    {"caja-folder-handler.desktop", FileManager::kCaja},
    {"caja-browser.desktop", FileManager::kCaja},
};

// The names XDG_CURRENT_DESKTOP gives each desktop, and the file manager it comes with.
constexpr KnownName kDesktops[] = {
    {"GNOME", FileManager::kNautilus},   {"Unity", FileManager::kNautilus},
    {"XFCE", FileManager::kThunar},      {"KDE", FileManager::kDolphin},
    {"LXDE", FileManager::kPcmanfm},     {"LXQt", FileManager::kPcmanfmQt},
    {"X-Cinnamon", FileManager::kNemo},  {"Cinnamon", FileManager::kNemo},
    {"MATE", FileManager::kCaja},
};

template <std::size_t N>
std::optional<FileManager> Find(const KnownName (&known)[N], std::string_view name)
{
    for (const KnownName& entry : known) {
        if (entry.name == name)
            return entry.manager;
    }
    return std::nullopt;
}

// GIO's default application for folders, by its desktop id; empty when there is none.
std::string DefaultFolderApplication()
{
    const GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type("inode/directory", FALSE));
    const char* id = app ? g_app_info_get_id(app.get()) : nullptr;
    return id ? id : "";
}

FileManager ChooseFileManager()
{
    if (std::optional<FileManager> opener = FileManagerOfApplication(DefaultFolderApplication()))
        return *opener;
    const char* desktops = g_getenv("XDG_CURRENT_DESKTOP");
    return FileManagerOfDesktop(desktops ? desktops : "").value_or(FileManager::kNautilus);
}

std::optional<FileManager>& Chosen()
{
    static std::optional<FileManager> chosen;
    return chosen;
}

}  // namespace

const FileManagerProfile& ProfileOf(FileManager manager)
{
    return kProfiles[std::size_t(manager)];
}

std::optional<FileManager> FileManagerOfApplication(std::string_view desktop_id)
{
    return Find(kApplications, desktop_id);
}

std::optional<FileManager> FileManagerOfDesktop(std::string_view current_desktops)
{
    while (!current_desktops.empty()) {
        const std::size_t colon = current_desktops.find(':');
        if (std::optional<FileManager> found = Find(kDesktops, current_desktops.substr(0, colon)))
            return found;
        if (colon == std::string_view::npos)
            break;
        current_desktops.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

FileManager UsersFileManager()
{
    std::optional<FileManager>& chosen = Chosen();
    if (!chosen)
        chosen = ChooseFileManager();
    return *chosen;
}

const FileManagerProfile& UsersProfile()
{
    return ProfileOf(UsersFileManager());
}

void UseFileManager(std::optional<FileManager> manager)
{
    Chosen() = manager;
}
