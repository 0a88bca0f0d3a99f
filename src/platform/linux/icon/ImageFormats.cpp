// ImageFormats.cpp: the formats gdk-pixbuf's loaders cache lists, and those it has.
#include "platform/linux/icon/ImageFormats.h"

#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "platform/SmallFile.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"

namespace {

// Installed caches are some 10 KB.
constexpr std::size_t kMaxCacheBytes = 1 << 20;
// The folder gdk-pixbuf's loaders of this binary interface live in, under its library's.
constexpr char kLoadersFolder[] = "/gdk-pixbuf-2.0/2.10.0/loaders.cache";

// The text of the first quoted string of `line`; empty where there is none.
std::string_view FirstQuoted(std::string_view line)
{
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos)
        return {};
    return line.substr(open + 1, close - open - 1);
}

// The loaders cache gdk-pixbuf reads: GDK_PIXBUF_MODULE_FILE, else the one in the folder
// of gdk-pixbuf's own library; empty where that cannot be told.
std::string CachePath()
{
    if (const char* set = std::getenv("GDK_PIXBUF_MODULE_FILE"); set != nullptr && *set != '\0')
        return set;
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&gdk_pixbuf_get_formats), &library) == 0 ||
        library.dli_fname == nullptr)
        return {};
    const std::string file = library.dli_fname;
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string{} : file.substr(0, slash) + kLoadersFolder;
}

// The names of the formats gdk-pixbuf has, disabled ones too.
std::set<std::string> FormatsHeld()
{
    std::set<std::string> held;
    GSList* all = gdk_pixbuf_get_formats();
    for (GSList* item = all; item != nullptr; item = item->next) {
        const GChars name(gdk_pixbuf_format_get_name(static_cast<GdkPixbufFormat*>(item->data)));
        held.insert(name.get());
    }
    g_slist_free(all);
    return held;
}

status_t Check(FileSystem& files)
{
    const std::set<std::string> held = FormatsHeld();  // gdk-pixbuf's read made first
    const std::string path = CachePath();
    if (path.empty())
        return B_OK;
    std::string bytes;
    if (const status_t read = ReadSmallFile(files, path.c_str(), kMaxCacheBytes, bytes);
        read != B_OK)
        return read == StatusFromErrno(ENOENT) || read == StatusFromErrno(ENOTDIR) ? B_OK : read;
    const std::vector<std::string> listed = LoadersCacheFormats(bytes);
    return std::all_of(listed.begin(), listed.end(),
                       [&held](const std::string& name) { return held.count(name) != 0; })
               ? B_OK
               : B_IO_ERROR;
}

}  // namespace

std::vector<std::string> LoadersCacheFormats(std::string_view bytes)
{
    std::vector<std::string> formats;
    int line_of_entry = 0;  // 1 on an entry's first line (its module), 2 on its second
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.front() == '#')
            continue;
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            line_of_entry = 0;
            continue;
        }
        if (++line_of_entry == 2) {
            if (const std::string_view name = FirstQuoted(line); !name.empty())
                formats.emplace_back(name);
        }
    }
    return formats;
}

status_t CheckImageFormats(FileSystem& files)
{
    static const status_t checked = Check(files);
    return checked;
}
