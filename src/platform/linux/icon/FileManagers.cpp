// FileManagers.cpp: the table of file manager profiles, and the choice of the user's.
#include "platform/linux/icon/FileManagers.h"

#include <gio/gio.h>

#include <array>
#include <string>

#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FolderOpener.h"

namespace {

constexpr Emblems kNoEmblems = {};

// Thunar draws emblems two thirds of the icon's size, the first at the bottom right, the
// second at the bottom left, both hanging over the icon's edges (measured to the pixel on
// screenshots of Thunar 4.18.4 under Tango; the same places for a thumbnail).
constexpr int kThunarEmblemSize = 21;
constexpr Emblem kThunarLink = {"emblem-symbolic-link", kThunarEmblemSize, 22, 12};
constexpr Emblems kThunarBrokenLink = {{
    {"emblem-symbolic-link", kThunarEmblemSize, -10, 12},
    {"emblem-unreadable", kThunarEmblemSize, 22, 12},
}};

// PCManFM's own link emblem, whatever the theme: a 10 x 10 box at the top left corner of
// the picture, grey and black edges around a white frame and a black field with a white
// arrow (copied pixel by pixel from screenshots of PCManFM 1.3.2).
constexpr unsigned kG = 0x808080ff, kW = 0xffffffff, kB = 0x000000ff;
constexpr unsigned kPcmanfmLinkPixels[] = {
    kG, kG, kG, kG, kG, kG, kG, kG, kG, kB,  //
    kG, kW, kW, kW, kW, kW, kW, kW, kW, kB,  //
    kG, kW, kB, kB, kB, kB, kB, kW, kW, kB,  //
    kG, kW, kB, kB, kB, kB, kW, kW, kW, kB,  //
    kG, kW, kB, kB, kB, kB, kB, kW, kW, kB,  //
    kG, kW, kB, kB, kB, kB, kB, kB, kW, kB,  //
    kG, kW, kB, kW, kW, kB, kB, kB, kW, kB,  //
    kG, kW, kW, kW, kW, kB, kB, kB, kW, kB,  //
    kG, kW, kW, kW, kW, kW, kW, kW, kW, kB,  //
    kB, kB, kB, kB, kB, kB, kB, kB, kB, kB,  //
};
constexpr Emblems kPcmanfmLink = {{{nullptr, 10, 0, 0, kPcmanfmLinkPixels}, {}, {}}};

// PCManFM shows the icon, not a thumbnail, for an image of more than 2048 x 1024 pixels
// (libfm's default thumbnail_max, 2048, in units of 1024 pixels), whatever its sides: a
// 2048 x 1024, 1024 x 2048, 1448 x 1448 and 3000 x 600 PNG had one, a 2049 x 1024,
// 2048 x 1025, 2047 x 1025, 1024 x 2049, 1500 x 1500 and 4000 x 3000 one its icon
// (PCManFM 1.3.2 under Papirus, no cached thumbnail).
constexpr std::int64_t kPcmanfmThumbnailMaxPixels = 2048 * 1024;

// KDE's file manager draws a link's emblem at 16 px in the icon's bottom right corner, one
// pixel in, over a link and a broken link alike (Dolphin 22.12.3 under breeze); over a
// thumbnail it is placed from the picture drawn (DolphinDrawing.h).
constexpr Emblems kDolphinLink = {{{"emblem-symbolic-link", 16, 15, 15}, {}, {}}};

// Nemo draws emblems at 16 px in the icon's corners: a link's at the bottom right, and
// over a broken link also the ones for a file it can neither write nor read, at the top
// right and the bottom left (Nemo 5.6.4 under Mint-Y, whose emblems are Adwaita's).
constexpr Emblem kNemoLink = {"emblem-symbolic-link", 16, 16, 16};
constexpr Emblems kNemoBrokenLink = {{
    kNemoLink,
    {"emblem-readonly", 16, 16, 0},
    {"emblem-unreadable", 16, 0, 16},
}};

// In FileManager's order. Each rule is as seen on the version named, at 32 px in its icon
// view (Nautilus: its list view, the one with 32 px icons; Nemo: its "smaller" zoom level),
// by scripts/compare-file-managers and scripts/compare-dolphin.
constexpr std::array<FileManagerProfile, 7> kProfiles = {{
    {.name = "Nautilus",
     .measured_on = "43.2",
     .theme_source = ThemeSource::kGtk,
     .link_emblems = kNoEmblems,
     .broken_link_icon = nullptr,
     .broken_link_emblems = kNoEmblems,
     .emblems_on_picture = false,
     .special_folders = SpecialFolderIcons::kGio,
     .desktop_file_icons = false,
     .custom_icon = true,
     .custom_icon_name = true,
     .thumbnail_link_targets = true,
     .thumbnails_scaled_at_centres = true,
     .thumbnails_over_checkerboard = true},
    {.name = "Thunar",
     .measured_on = "4.18.4",
     .theme_source = ThemeSource::kGtk,
     .link_emblems = {{kThunarLink, {}, {}}},
     .broken_link_icon = nullptr,
     .broken_link_emblems = kThunarBrokenLink,
     .emblems_on_picture = false,
     .special_folders = SpecialFolderIcons::kNameAlone,
     .desktop_file_icons = false,
     .custom_icon = false,
     .custom_icon_name = false,
     .thumbnail_link_targets = true,
     .thumbnails_scaled_at_centres = false,
     .generic_file_icon = "text-x-generic"},
    {.name = "Dolphin",
     .measured_on = "22.12.3",
     .theme_source = ThemeSource::kKdeGlobals,
     .link_emblems = kDolphinLink,
     .broken_link_icon = "application-octet-stream",
     .broken_link_emblems = kDolphinLink,
     .emblems_on_picture = false,
     .special_folders = SpecialFolderIcons::kGio,
     .desktop_file_icons = false,
     .custom_icon = false,
     .custom_icon_name = false,
     .thumbnail_link_targets = true,
     .thumbnails_scaled_at_centres = false,
     .thumbnail_frame = ThumbnailFrame::kSoftShadow,
     .images_only_thumbnails = true,
     .normal_thumbnails_only = true,
     .desktop_entry_icons = true},
    {.name = "PCManFM",
     .measured_on = "1.3.2",
     .theme_source = ThemeSource::kGtk2,
     .link_emblems = kPcmanfmLink,
     .broken_link_icon = "dialog-warning",
     .broken_link_emblems = kPcmanfmLink,
     .emblems_on_picture = true,
     .special_folders = SpecialFolderIcons::kGio,
     .desktop_file_icons = true,
     .custom_icon = false,
     .custom_icon_name = false,
     .thumbnail_link_targets = true,
     .thumbnails_scaled_at_centres = false,
     .thumbnail_max_pixels = kPcmanfmThumbnailMaxPixels},
    // Its theme from LXQt's settings, as PCManFM-Qt 1.2.1 drew Papirus named in the
    // user's lxqt.conf; otherwise not measured here: PCManFM's rules.
    {.name = "PCManFM-Qt",
     .measured_on = "",
     .theme_source = ThemeSource::kLxqt,
     .link_emblems = kPcmanfmLink,
     .broken_link_icon = "dialog-warning",
     .broken_link_emblems = kPcmanfmLink,
     .emblems_on_picture = true,
     .special_folders = SpecialFolderIcons::kGio,
     .desktop_file_icons = true,
     .custom_icon = false,
     .custom_icon_name = false,
     .thumbnail_link_targets = true,
     .thumbnails_scaled_at_centres = false},
    {.name = "Nemo",
     .measured_on = "5.6.4",
     .theme_source = ThemeSource::kGtk,
     .link_emblems = {{kNemoLink, {}, {}}},
     .broken_link_icon = nullptr,
     .broken_link_emblems = kNemoBrokenLink,
     .emblems_on_picture = false,
     .special_folders = SpecialFolderIcons::kGio,
     .desktop_file_icons = false,
     .custom_icon = true,
     .custom_icon_name = true,
     .thumbnail_link_targets = true,
     .thumbnails_scaled_at_centres = false,
     .thumbnail_frame = ThumbnailFrame::kDropShadow,
     .generic_file_icon = "text-x-generic"},
    {.name = "Caja",
     .measured_on = "1.26.1",
     .theme_source = ThemeSource::kGtk,
     .link_emblems = kNoEmblems,
     .broken_link_icon = nullptr,
     .broken_link_emblems = kNoEmblems,
     .emblems_on_picture = false,
     .special_folders = SpecialFolderIcons::kGio,
     .desktop_file_icons = false,
     .custom_icon = true,
     .custom_icon_name = false,
     .thumbnail_link_targets = true,
     .thumbnails_scaled_at_centres = false,
     .text_preview_icon = "text-x-preview",
     .generic_file_icon = "text-x-generic"},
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

// Sets `*manager` to the opener chosen in the MIME applications lists, else the desktop's,
// else GIO's own pick among the installed folder handlers (the first in its sorted cache,
// whatever the desktop), else Nautilus. A chosen opener quessel does not know leaves it to
// the desktop. The status of a failed read of the lists (ChosenFolderOpener).
status_t ChooseFileManager(FileManager* manager)
{
    const char* set = g_getenv("XDG_CURRENT_DESKTOP");
    const std::string desktops = set ? set : "";
    const std::optional<FileManager> desktop = FileManagerOfDesktop(desktops);
    std::optional<std::string> chosen;
    if (const status_t read = ChosenFolderOpener(Files(), XdgFoldersOfProcess(), desktops, &chosen);
        read != B_OK)
        return read;
    const FileManager fallback = desktop.value_or(FileManager::kNautilus);
    if (chosen)
        *manager = FileManagerOfApplication(*chosen).value_or(fallback);
    else if (desktop)
        *manager = *desktop;
    else
        *manager = FileManagerOfApplication(DefaultFolderApplication()).value_or(fallback);
    return B_OK;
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

status_t CheckUsersFileManager()
{
    std::optional<FileManager>& chosen = Chosen();
    if (chosen)
        return B_OK;
    FileManager manager = FileManager::kNautilus;
    if (const status_t read = ChooseFileManager(&manager); read != B_OK)
        return read;
    chosen = manager;
    return B_OK;
}

FileManager UsersFileManager()
{
    return CheckUsersFileManager() == B_OK ? *Chosen() : FileManager::kNautilus;
}

const FileManagerProfile& UsersProfile()
{
    return ProfileOf(UsersFileManager());
}

void UseFileManager(std::optional<FileManager> manager)
{
    Chosen() = manager;
}
