// FolderOpener.cpp: the folder opener named in the MIME applications lists.
#include "platform/linux/icon/FolderOpener.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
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

// Whether a failed look means only that nothing is there.
bool Absent(status_t status)
{
    return status == StatusFromErrno(ENOENT) || status == StatusFromErrno(ENOTDIR);
}

// Sets `*installed` to whether a desktop file of the id `id` is a regular file under one of
// `folders`' applications folders. An id stands for a path below them with each '/' turned
// into '-': the id itself, and its leading dashes read as folders ("kde-dolphin.desktop"
// may be kde/dolphin.desktop). The status of a stat that fails otherwise than for a path
// that is not there.
status_t IsInstalled(FileSystem& files, const XdgFolders& folders, const std::string& id,
                     bool* installed)
{
    *installed = false;
    std::vector<std::string> roots = {folders.data_home};
    roots.insert(roots.end(), folders.data_dirs.begin(), folders.data_dirs.end());
    for (const std::string& root : roots) {
        std::string relative = id;
        for (std::size_t dash = 0;; ++dash) {
            struct stat st;
            if (files.Stat((root + "/applications/" + relative).c_str(), &st) == 0) {
                if (S_ISREG(st.st_mode)) {
                    *installed = true;
                    return B_OK;
                }
            } else if (const status_t looked = StatusFromErrno(errno); !Absent(looked)) {
                return looked;
            }
            dash = relative.find('-', dash);
            if (dash == std::string::npos)
                break;
            relative[dash] = '/';
        }
    }
    return B_OK;
}

// Sets `*openers` to the folder openers one list names, in its order: none for a list that
// is not there or cannot be parsed; the status of a read that fails otherwise.
status_t NamedOpeners(FileSystem& files, const std::string& list, std::vector<std::string>* openers)
{
    openers->clear();
    std::string bytes;
    if (const status_t read = ReadSmallFile(files, list.c_str(), kMaxListBytes, bytes);
        read != B_OK)
        return Absent(read) ? B_OK : read;
    const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> key_file(g_key_file_new(),
                                                                         &g_key_file_free);
    if (!g_key_file_load_from_data(key_file.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE,
                                   nullptr))
        return B_OK;
    gsize count = 0;
    gchar** ids = g_key_file_get_string_list(key_file.get(), "Default Applications",
                                             "inode/directory", &count, nullptr);
    openers->assign(ids, ids + count);
    g_strfreev(ids);
    return B_OK;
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

status_t ChosenFolderOpener(FileSystem& files, const XdgFolders& folders,
                            std::string_view current_desktops, std::optional<std::string>* chosen)
{
    chosen->reset();
    std::vector<std::string> openers;
    for (const std::string& list : MimeAppsLists(folders, current_desktops)) {
        if (const status_t read = NamedOpeners(files, list, &openers); read != B_OK)
            return read;
        for (const std::string& id : openers) {
            bool installed = false;
            if (const status_t looked = IsInstalled(files, folders, id, &installed); looked != B_OK)
                return looked;
            if (installed) {
                *chosen = id;
                return B_OK;
            }
        }
    }
    return B_OK;
}
