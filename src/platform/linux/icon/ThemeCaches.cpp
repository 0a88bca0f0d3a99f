// ThemeCaches.cpp: finds the caches of a theme and the themes it falls back on, and reads
// each through the bounds-checked walk before GTK maps it; checks their folders can be read.
#include "platform/linux/icon/ThemeCaches.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/SmallFile.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/icon/IconCache.h"

namespace {

constexpr char kCacheName[] = "icon-theme.cache";
// The largest cache read: installed ones reach about 3 MB.
constexpr std::size_t kMaxCacheBytes = 64u << 20;
// The largest index.theme read: hicolor's is about 55 KB.
constexpr std::size_t kMaxIndexBytes = 4u << 20;
// GTK's default theme and its last fallback, which it loads after any theme.
constexpr const char* kFallbackThemes[] = {"Adwaita", "hicolor"};

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

// Whether a failed stat means only that nothing is there.
bool Absent(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// The strings of the list `key` of the theme's group in `file`, added to `list`.
void AddList(GKeyFile* file, const char* key, std::vector<std::string>* list)
{
    gchar** names = g_key_file_get_string_list(file, "Icon Theme", key, nullptr, nullptr);
    for (gchar** name = names; name != nullptr && *name != nullptr; ++name)
        list->emplace_back(*name);
    g_strfreev(names);
}

// Whether the folder at `path` is absent (or no folder, which GTK passes over), or there
// and the user may reach it for `mode`: B_OK, else the status of the failure.
status_t CheckFolder(FileSystem& files, const std::string& path, int mode, bool* present)
{
    *present = false;
    struct stat st;
    if (files.Stat(path.c_str(), &st) != 0)
        return Absent(errno) ? B_OK : StatusFromErrno(errno);
    if (!S_ISDIR(st.st_mode))
        return B_OK;
    if (files.Access(path.c_str(), mode) != 0)
        return Absent(errno) ? B_OK : StatusFromErrno(errno);
    *present = true;
    return B_OK;
}

}  // namespace

status_t ThemeCaches::Check(FileSystem& files, const std::vector<std::string>& search_path,
                            const std::string& theme)
{
    std::vector<std::string> themes{theme};
    for (const char* fallback : kFallbackThemes)
        if (fallback != theme)
            themes.emplace_back(fallback);
    std::vector<const Index*> indices;  // each theme's, or null
    for (std::size_t i = 0; i < themes.size(); ++i) {  // grows as inherited themes are found
        const Index* index = nullptr;
        if (const status_t read = ReadIndex(files, search_path, themes[i], &index); read != B_OK)
            return read;
        indices.push_back(index);
        for (const std::string& name : index ? index->inherits : std::vector<std::string>())
            if (std::find(themes.begin(), themes.end(), name) == themes.end())
                themes.push_back(name);
    }
    for (const std::string& folder : search_path) {
        if (const status_t checked = CheckCache(files, folder + "/" + kCacheName); checked != B_OK)
            return checked;
        for (const std::string& name : themes)
            if (const status_t checked = CheckCache(files, folder + "/" + name + "/" + kCacheName);
                checked != B_OK)
                return checked;
    }
    return CheckThemeFolders(files, search_path, themes, indices);
}

void ThemeCaches::ThemeMadeAnew()
{
    walked_.clear();
}

ThemeCaches::Stamp ThemeCaches::StampOf(const struct stat& st)
{
    return {st.st_dev,          st.st_ino,         st.st_size,        st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

status_t ThemeCaches::ReadIndex(FileSystem& files, const std::vector<std::string>& search_path,
                                const std::string& theme, const Index** index)
{
    *index = nullptr;
    for (const std::string& folder : search_path) {
        const std::string path = folder + "/" + theme + "/index.theme";
        struct stat st;
        if (files.Stat(path.c_str(), &st) != 0) {
            if (Absent(errno))
                continue;
            return StatusFromErrno(errno);
        }
        const Stamp stamp = StampOf(st);
        auto known = indices_.find(path);
        if (known == indices_.end() || known->second.stamp != stamp) {
            std::string bytes;
            if (const status_t read = ReadSmallFile(files, path.c_str(), kMaxIndexBytes, bytes);
                read != B_OK)
                return read;
            known = indices_.insert_or_assign(path, Parsed(stamp, bytes)).first;
        }
        *index = &known->second;
        return B_OK;
    }
    return B_OK;
}

ThemeCaches::Index ThemeCaches::Parsed(const Stamp& stamp, const std::string& bytes)
{
    Index index{stamp, {}, {}};
    const std::unique_ptr<GKeyFile, KeyFileDeleter> file(g_key_file_new());
    g_key_file_set_list_separator(file.get(), ',');  // as GTK reads an index.theme
    if (!g_key_file_load_from_data(file.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr))
        return index;
    AddList(file.get(), "Inherits", &index.inherits);
    AddList(file.get(), "Directories", &index.folders);
    AddList(file.get(), "ScaledDirectories", &index.folders);
    return index;
}

status_t ThemeCaches::CheckThemeFolders(FileSystem& files,
                                        const std::vector<std::string>& search_path,
                                        const std::vector<std::string>& themes,
                                        const std::vector<const Index*>& indices)
{
    std::vector<Stamp> stamps;  // each search folder's, then each index.theme's; none if absent
    for (const std::string& folder : search_path) {
        struct stat st;
        if (files.Stat(folder.c_str(), &st) == 0)
            stamps.push_back(StampOf(st));
        else if (Absent(errno))
            stamps.push_back({});
        else
            return StatusFromErrno(errno);
    }
    for (const Index* index : indices)
        stamps.push_back(index ? index->stamp : Stamp{});
    if (stamps == walked_)
        return B_OK;
    for (const std::string& folder : search_path)
        for (std::size_t i = 0; i < themes.size(); ++i)
            if (const status_t checked = CheckFolders(files, folder + "/" + themes[i], indices[i]);
                checked != B_OK)
                return checked;
    walked_ = std::move(stamps);
    return B_OK;
}

status_t ThemeCaches::CheckFolders(FileSystem& files, const std::string& theme_folder,
                                   const Index* index)
{
    // The theme's own folder is only entered; its icon folders are listed too.
    bool present = false;
    if (const status_t checked = CheckFolder(files, theme_folder, X_OK, &present);
        checked != B_OK || !present || index == nullptr)
        return checked;
    for (const std::string& name : index->folders)
        if (const status_t checked = CheckFolder(files, theme_folder + "/" + name, R_OK | X_OK,
                                                 &present);
            checked != B_OK)
            return checked;
    return B_OK;
}

status_t ThemeCaches::CheckCache(FileSystem& files, const std::string& path)
{
    struct stat st;
    if (files.Stat(path.c_str(), &st) != 0)
        return Absent(errno) ? B_OK : StatusFromErrno(errno);
    const Stamp stamp = StampOf(st);
    if (const auto known = good_.find(path); known != good_.end() && known->second == stamp)
        return B_OK;
    good_.erase(path);
    std::string bytes;
    if (const status_t read = ReadSmallFile(files, path.c_str(), kMaxCacheBytes, bytes); read != B_OK)
        return read;
    if (!IsWellFormedIconCache(bytes))
        return B_IO_ERROR;
    good_.emplace(path, stamp);
    return B_OK;
}
