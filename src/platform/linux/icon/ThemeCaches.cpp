// ThemeCaches.cpp: finds the caches of a theme and the themes it falls back on, and reads
// each through the bounds-checked walk before GTK maps it.
#include "platform/linux/icon/ThemeCaches.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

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

// The themes named by Inherits in the index.theme `bytes`; none when GLib cannot parse it.
std::vector<std::string> Inherited(const std::string& bytes)
{
    const std::unique_ptr<GKeyFile, KeyFileDeleter> file(g_key_file_new());
    std::vector<std::string> names;
    if (!g_key_file_load_from_data(file.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr))
        return names;
    gchar** list = g_key_file_get_string_list(file.get(), "Icon Theme", "Inherits", nullptr, nullptr);
    for (gchar** name = list; name != nullptr && *name != nullptr; ++name)
        names.emplace_back(*name);
    g_strfreev(list);
    return names;
}

}  // namespace

status_t ThemeCaches::Check(FileSystem& files, const std::vector<std::string>& search_path,
                            const std::string& theme)
{
    std::vector<std::string> themes{theme};
    for (const char* fallback : kFallbackThemes)
        if (fallback != theme)
            themes.emplace_back(fallback);
    for (std::size_t i = 0; i < themes.size(); ++i)  // grows as inherited themes are found
        if (const status_t added = AddInherited(files, search_path, themes[i], &themes);
            added != B_OK)
            return added;
    for (const std::string& folder : search_path) {
        if (const status_t checked = CheckCache(files, folder + "/" + kCacheName); checked != B_OK)
            return checked;
        for (const std::string& name : themes)
            if (const status_t checked = CheckCache(files, folder + "/" + name + "/" + kCacheName);
                checked != B_OK)
                return checked;
    }
    return B_OK;
}

ThemeCaches::Stamp ThemeCaches::StampOf(const struct stat& st)
{
    return {st.st_dev,          st.st_ino,         st.st_size,        st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

status_t ThemeCaches::AddInherited(FileSystem& files, const std::vector<std::string>& search_path,
                                   const std::string& theme, std::vector<std::string>* themes)
{
    for (const std::string& folder : search_path) {
        const std::string index = folder + "/" + theme + "/index.theme";
        struct stat st;
        if (files.Stat(index.c_str(), &st) != 0) {
            if (Absent(errno))
                continue;
            return StatusFromErrno(errno);
        }
        const Stamp stamp = StampOf(st);
        auto known = inherited_.find(index);
        if (known == inherited_.end() || known->second.first != stamp) {
            std::string bytes;
            if (const status_t read = ReadSmallFile(files, index.c_str(), kMaxIndexBytes, bytes);
                read != B_OK)
                return read;
            known = inherited_.insert_or_assign(index, std::make_pair(stamp, Inherited(bytes))).first;
        }
        for (const std::string& name : known->second.second)
            if (std::find(themes->begin(), themes->end(), name) == themes->end())
                themes->push_back(name);
        return B_OK;
    }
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
