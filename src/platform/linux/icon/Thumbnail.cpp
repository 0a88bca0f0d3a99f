// Thumbnail.cpp: an entry's thumbnail as Nautilus and Thunar draw it, from the shared cache
// (through GIO) or made from the image, which is untrusted: its size is read from its
// header, and a picture too large is refused before any pixel is decoded.
#include "platform/linux/icon/Thumbnail.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "platform/linux/icon/ImageEnd.h"

namespace {

// An image file above this size keeps its icon: Nautilus' default thumbnail-limit, 50 MB.
constexpr std::int64_t kMaxImageBytes = 50'000'000;
// An image whose header claims more pixels than this keeps its icon: 100 megapixels, above
// ordinary photos, and at most 400 MB for a format that cannot decode at reduced size.
constexpr std::int64_t kMaxImagePixels = 100'000'000;
// A made thumbnail fits within the shared cache's normal size, as a thumbnailer's does.
constexpr int kThumbnailEdge = 128;
// A cached thumbnail is read at its own size up to the cache's large one, 256 px (which
// Nautilus writes and scales down from itself).
constexpr int kLargeThumbnailEdge = 256;

// A file descriptor, closed with its scope.
struct OpenFile {
    int fd;
    ~OpenFile()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Nautilus' preferences when its schema is installed and has `key`, else null.
GObjectPtr<GSettings> NautilusPreferences(const char* key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.nautilus.preferences", TRUE)
               : nullptr;
    if (schema == nullptr)
        return nullptr;
    GObjectPtr<GSettings> settings(
        g_settings_schema_has_key(schema, key) ? g_settings_new_full(schema, nullptr, nullptr)
                                               : nullptr);
    g_settings_schema_unref(schema);
    return settings;
}

// When Nautilus shows thumbnails: "always", "local-only" or "never", read at each call so a
// change is followed. Without its schema, "local-only": Nautilus' and Thunar's default.
std::string ThumbnailPreference()
{
    static const char kKey[] = "show-image-thumbnails";
    static const GObjectPtr<GSettings> settings = NautilusPreferences(kKey);
    if (!settings)
        return "local-only";
    const GChars value(g_settings_get_string(settings.get(), kKey));
    return value.get();
}

// Whether GIO counts the file system holding the file as remote (NFS, SMB, SSH, ...).
bool IsRemote(GFile* file)
{
    const GObjectPtr<GFileInfo> info(g_file_query_filesystem_info(
        file, G_FILE_ATTRIBUTE_FILESYSTEM_REMOTE, nullptr, nullptr));
    return info && g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_FILESYSTEM_REMOTE);
}

// The name of the gdk-pixbuf format that reads images of the content type (the types a
// thumbnailer takes), the first claiming it as gdk-pixbuf itself would choose; null for
// any other type.
const char* PixbufFormat(const char* content_type)
{
    static const std::map<std::string, std::string> formats = [] {
        std::map<std::string, std::string> found;
        GSList* all = gdk_pixbuf_get_formats();
        for (GSList* item = all; item != nullptr; item = item->next) {
            auto* format = static_cast<GdkPixbufFormat*>(item->data);
            if (gdk_pixbuf_format_is_disabled(format))
                continue;
            const GChars name(gdk_pixbuf_format_get_name(format));
            gchar** mime_types = gdk_pixbuf_format_get_mime_types(format);
            for (gchar** type = mime_types; *type != nullptr; ++type)
                found.emplace(*type, name.get());
            g_strfreev(mime_types);
        }
        g_slist_free(all);
        return found;
    }();
    if (content_type == nullptr)
        return nullptr;
    const auto found = formats.find(content_type);
    return found == formats.end() ? nullptr : found->second.c_str();
}

// What a loader may make of a picture: at most `fit_edge` pixels a side, scaled down while
// decoding; `refused` once the picture is over the pixel limit.
struct LoadLimits {
    int fit_edge;
    bool refused = false;
};

int Fitted(int length, int edge, int fit_edge)
{
    return std::max(1, int((std::int64_t(length) * fit_edge + edge / 2) / edge));
}

// Called once the loader knows the image's size, before it holds any pixel: refuses an
// image over the pixel limit (a size of 0 stops the loader) and scales a large one down,
// which the JPEG loader does while decoding.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* limits = static_cast<LoadLimits*>(data);
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxImagePixels) {
        limits->refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    const int edge = std::max(width, height);
    if (edge > limits->fit_edge) {
        gdk_pixbuf_loader_set_size(loader, Fitted(width, edge, limits->fit_edge),
                                   Fitted(height, edge, limits->fit_edge));
    }
}

// Hands the loader the file's bytes block by block: first those already read into `bytes`,
// then the rest of its `size` bytes, read into `bytes` as they go. False when reading fails
// or the loader refuses or fails; `bytes` then holds what was read. A file that shrinks
// meanwhile leaves `bytes` short.
bool Fed(int fd, std::size_t size, GdkPixbufLoader* loader, const bool& refused, std::string& bytes)
{
    constexpr std::size_t kBlock = 65536;
    bytes.reserve(size);
    for (std::size_t done = 0; done < size;) {
        if (done == bytes.size()) {
            bytes.resize(std::min(size, done + kBlock));
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            bytes.resize(done + std::size_t(std::max<ssize_t>(got, 0)));
            if (got <= 0)
                return got == 0;
        }
        const std::size_t block = std::min(bytes.size() - done, kBlock);
        const auto* start = reinterpret_cast<const guchar*>(bytes.data() + done);
        if (!gdk_pixbuf_loader_write(loader, start, gsize(block), nullptr) || refused)
            return false;
        done += block;
    }
    return true;
}

// One loader's reading of the picture (see Fed), fitted and turned upright; null when it is
// not a whole picture within the limits, with `failed` set when the loader made no picture
// of the bytes (not when it was stopped for the picture's size).
GObjectPtr<GdkPixbuf> Loaded(const GObjectPtr<GdkPixbufLoader>& loader, int fd, std::size_t size,
                             int fit_edge, std::string& bytes, bool& failed)
{
    LoadLimits limits{fit_edge};
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &limits);
    const bool fed = Fed(fd, size, loader.get(), limits.refused, bytes);
    // A loader must be closed, whatever happened, before it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    // Some loaders close without an error, and without a picture, on bytes not their own.
    GdkPixbuf* read = fed && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    failed = !limits.refused && read == nullptr;
    GdkPixbuf* pixbuf = read && ReachesImageEnd(bytes) ? read : nullptr;
    return GObjectPtr<GdkPixbuf>(pixbuf ? gdk_pixbuf_apply_embedded_orientation(pixbuf) : nullptr);
}

// The picture in the file at `path`, fitted within `fit_edge` pixels a side and turned
// upright; null when it is not a whole, readable picture within the limits. Read by the
// named gdk-pixbuf format, which saves guessing the format from the bytes; when that
// format fails on them (a file under a misleading name), or with no format named, by the
// format gdk-pixbuf guesses. A picture refused for its size stays refused.
GObjectPtr<GdkPixbuf> Decoded(const char* path, const char* format, int fit_edge)
{
    const OpenFile file{open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat st;
    if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxImageBytes)
        return nullptr;
    const std::size_t size = std::size_t(st.st_size);
    std::string bytes;
    bool failed = true;
    if (format != nullptr) {
        const GObjectPtr<GdkPixbufLoader> named(gdk_pixbuf_loader_new_with_type(format, nullptr));
        if (named) {
            GObjectPtr<GdkPixbuf> picture = Loaded(named, file.fd, size, fit_edge, bytes, failed);
            if (!failed)
                return picture;
        }
    }
    const GObjectPtr<GdkPixbufLoader> guessing(gdk_pixbuf_loader_new());
    return Loaded(guessing, file.fd, size, fit_edge, bytes, failed);
}

}  // namespace

bool ThumbnailsShown(GFile* file, const struct stat& link)
{
    if (!S_ISREG(link.st_mode))
        return false;
    const std::string preference = ThumbnailPreference();
    if (preference == "never")
        return false;
    return preference == "always" || !IsRemote(file);
}

GObjectPtr<GdkPixbuf> EntryThumbnail(const std::string& path, const struct stat& link,
                                     GFileInfo* info)
{
    const char* format = PixbufFormat(g_file_info_get_content_type(info));
    const bool image = format != nullptr;
    if (image && link.st_size > kMaxImageBytes)
        return nullptr;
    const bool valid = g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_THUMBNAIL_IS_VALID);
    const char* cached = g_file_info_get_attribute_byte_string(info, G_FILE_ATTRIBUTE_THUMBNAIL_PATH);
    if (cached != nullptr && valid)
        return Decoded(cached, nullptr, kLargeThumbnailEdge);
    // A failure record stands until the file changes; then a thumbnailer tries again.
    const bool failed = g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_THUMBNAILING_FAILED);
    if (!image || (failed && valid))
        return nullptr;
    return Decoded(path.c_str(), format, kThumbnailEdge);
}

GObjectPtr<GdkPixbuf> BoundedPicture(const char* path)
{
    return Decoded(path, nullptr, kThumbnailEdge);
}
