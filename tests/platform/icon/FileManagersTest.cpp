// Which file manager a desktop's default folder application and desktop name stand for.
#include "platform/linux/icon/FileManagers.h"

#include <gtest/gtest.h>

namespace {

// Feeds fixed tables of strings to FileManagerOfApplication and FileManagerOfDesktop and compares
// each answer with an optional FileManager, where nullopt means that the string stands for none.
// The first table holds desktop file ids, and two different ids may lead to the same manager. The
// second holds lists of desktop names joined by colons, which are searched from the left.
TEST(FileManagers, KnownByTheDesktopIdThatOpensFolders)
{
    const struct {
        const char* id;
        std::optional<FileManager> expected;
    } cases[] = {
        {"org.gnome.Nautilus.desktop", FileManager::kNautilus},
        {"thunar.desktop", FileManager::kThunar},
        {"org.xfce.Thunar.desktop", FileManager::kThunar},
        {"org.kde.dolphin.desktop", FileManager::kDolphin},
        {"pcmanfm.desktop", FileManager::kPcmanfm},
        {"pcmanfm-qt.desktop", FileManager::kPcmanfmQt},
        {"nemo.desktop", FileManager::kNemo},
        {"caja-folder-handler.desktop", FileManager::kCaja},
        {"caja.desktop", FileManager::kCaja},
        {"org.gnome.Nautilus", std::nullopt},  // ids keep their suffix
        {"krusader.desktop", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileManagerOfApplication(c.id), c.expected) << c.id;
}

TEST(FileManagers, KnownByTheFirstDesktopNamedThatHasOne)
{
    // In "ubuntu:GNOME" the first name stands for no manager, so the search goes on to GNOME and
    // gives Nautilus; in "MATE:GNOME" the first name already gives Caja, and GNOME has no say.
    const struct {
        const char* desktops;
        std::optional<FileManager> expected;
    } cases[] = {
        {"GNOME", FileManager::kNautilus},
        {"ubuntu:GNOME", FileManager::kNautilus},
        {"XFCE", FileManager::kThunar},
        {"KDE", FileManager::kDolphin},
        {"LXDE", FileManager::kPcmanfm},
        {"LXQt", FileManager::kPcmanfmQt},
        {"X-Cinnamon", FileManager::kNemo},
        {"MATE", FileManager::kCaja},
        {"MATE:GNOME", FileManager::kCaja},
        {"Budgie:GNOME", FileManager::kNautilus},
        {"xfce", std::nullopt},  // the names are case-sensitive
        {"GNOME-Flashback:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileManagerOfDesktop(c.desktops), c.expected) << c.desktops;
}

}  // namespace
