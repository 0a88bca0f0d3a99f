// FolderOpener.cpp: the folder opener named in the MIME applications lists.
#include "platform/linux/icon/FolderOpener.h"

#include <glib.h>
#include <sys/stat.h>

#include <memory>

#include "platform/SmallFile.h"
#include "platform/linux/FileSystem.h"

namespace {

// A list larger than this names nothing: real ones are a few kilobytes.
constexpr std::size_t kMaxListBytes = 1 << 20;

std::vector<std::string> Folders(const char* const* dirs)
{
    std::vector<std::string> folders;
    for (; dirs != nullptr && *dirs != nullptr; ++dirs)
        folders.emplace_back(*dirs);
    return folders;
}

// XDG_CURRENT_DESKTOP's names, lowercased as the lists' file names have them.
std::vector<std::string> DesktopNames(std::string_view current_desktops)
{
    std::vector<std::string> names;
    while (!current_desktops.empty()) {
        const std::size_t colon = current_desktops.find(':');
        std::string name(current_desktops.substr(0, colon));
        for (char& c : name)
            c = g_ascii_tolower(c);
        if (!name.empty())
            names.push_back(std::move(name));
        if (colon == std::string_view::npos)
            break;
        current_desktops.remove_prefix(colon + 1);
    }
    return names;
}

void AddListsOf(const std::string& folder, const std::vector<std::string>& desktops,
                std::vector<std::string>& lists)
{
    for (const std::string& desktop : desktops)
        lists.push_back(folder + "/" + desktop + "-mimeapps.list");
    lists.push_back(folder + "/mimeapps.list");
}

// Whether a desktop file of the id `id` is a regular file under one of `folders`'
// applications folders. An id stands for a path below them with each '/' turned into
// '-': the id itself, and its leading dashes read as folders ("kde-dolphin.desktop" may be
// kde/dolphin.desktop).
bool IsInstalled(FileSystem& files, const XdgFolders& folders, const std::string& id)
{
    std::vector<std::string> roots = {folders.data_home};
    roots.insert(roots.end(), folders.data_dirs.begin(), folders.data_dirs.end());
    for (const std::string& root : roots) {
        std::string relative = id;
        for (std::size_t dash = 0;; ++dash) {
            struct stat st;
            if (files.Stat((root + "/applications/" + relative).c_str(), &st) == 0 &&
                S_ISREG(st.st_mode))
                return true;
            dash = relative.find('-', dash);
            if (dash == std::string::npos)
                break;
            relative[dash] = '/';
        }
    }
    return false;
}

// The folder openers one list names, in its order.
std::vector<std::string> NamedOpeners(FileSystem& files, const std::string& list)
{
    std::string bytes;
    if (ReadSmallFile(files, list.c_str(), kMaxListBytes, bytes) != B_OK)
        return {};
    const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> key_file(g_key_file_new(),
                                                                         &g_key_file_free);
    if (!g_key_file_load_from_data(key_file.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE,
                                   nullptr))
        return {};
    gsize count = 0;
    gchar** ids = g_key_file_get_string_list(key_file.get(), "Default Applications",
                                             "inode/directory", &count, nullptr);
    std::vector<std::string> openers(ids, ids + count);
    g_strfreev(ids);
    return openers;
}

}  // namespace

XdgFolders XdgFoldersOfProcess()
{
    return {g_get_user_config_dir(), Folders(g_get_system_config_dirs()), g_get_user_data_dir(),
            Folders(g_get_system_data_dirs())};
}

std::vector<std::string> MimeAppsLists(const XdgFolders& folders, std::string_view current_desktops)
{
    const std::vector<std::string> desktops = DesktopNames(current_desktops);
    std::vector<std::string> lists;
    AddListsOf(folders.config_home, desktops, lists);
    for (const std::string& folder : folders.config_dirs)
        AddListsOf(folder, desktops, lists);
    AddListsOf(folders.data_home + "/applications", desktops, lists);
    for (const std::string& folder : folders.data_dirs)
        AddListsOf(folder + "/applications", desktops, lists);
    return lists;
}

std::optional<std::string> ChosenFolderOpener(FileSystem& files, const XdgFolders& folders,
                                              std::string_view current_desktops)
{
    for (const std::string& list : MimeAppsLists(folders, current_desktops)) {
        for (const std::string& id : NamedOpeners(files, list)) {
            if (IsInstalled(files, folders, id))
                return id;
        }
    }
    return std::nullopt;
}
