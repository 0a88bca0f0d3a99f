// Thumbnail.cpp: an entry's thumbnail as Nautilus and Thunar draw it, from the shared cache
// (through GIO) or made from the image, which is untrusted: its size is read from its
// header, and a picture too large is refused before any pixel is decoded.
#include "platform/linux/icon/Thumbnail.h"

#include <fcntl.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "platform/linux/FileSystem.h"
#include "platform/linux/icon/ImageBounds.h"
#include "platform/linux/icon/ImageEnd.h"
#include "platform/linux/icon/LoadError.h"

namespace {

// A made thumbnail fits within the shared cache's normal size, as a thumbnailer's does.
constexpr int kThumbnailEdge = 128;
// A cached thumbnail is read at its own size up to the cache's large one, 256 px (which
// Nautilus writes and scales down from itself).
constexpr int kLargeThumbnailEdge = 256;

// A file descriptor of `files`, closed with its scope.
struct OpenFile {
    FileSystem& files;
    int fd;
    ~OpenFile()
    {
        if (fd >= 0)
            files.Close(fd);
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

// When Nautilus shows thumbnails: "always", "local-only" or "never". Without its schema,
// "local-only": Nautilus' and Thunar's default. Read once, and again after GSettings tells
// of a change; it tells only from the main loop, between batches, so a batch reads it once.
const std::string& ThumbnailPreference()
{
    static const char kKey[] = "show-image-thumbnails";
    struct Preference {
        GObjectPtr<GSettings> settings = NautilusPreferences(kKey);
        std::string value = "local-only";
        bool known = !settings;

        Preference()
        {
            if (settings)
                g_signal_connect_swapped(settings.get(), "changed::show-image-thumbnails",
                                         G_CALLBACK(+[](bool* read) { *read = false; }), &known);
        }
    };
    static Preference preference;
    if (!preference.known) {
        const GChars value(g_settings_get_string(preference.settings.get(), kKey));
        preference.value = value.get();
        preference.known = true;
    }
    return preference.value;
}

// Sets `*remote` to whether GIO counts the file system holding the file, on `device`, as
// remote (NFS, SMB, SSH, ...); the status of GIO's error when it cannot tell. Asked again
// only when the device differs from the last one asked about.
status_t IsRemote(GFile* file, dev_t device, bool* remote)
{
    static struct {
        bool known = false;
        dev_t device = 0;
        bool remote = false;
    } last;
    if (!last.known || last.device != device) {
        GError* failure = nullptr;
        const GObjectPtr<GFileInfo> info(g_file_query_filesystem_info(
            file, G_FILE_ATTRIBUTE_FILESYSTEM_REMOTE, nullptr, &failure));
        const GErrorPtr error(failure);
        if (!info)
            return StatusFromGError(error.get());
        last = {true, device,
                bool(g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_FILESYSTEM_REMOTE))};
    }
    *remote = last.remote;
    return B_OK;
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

// Whether a loader's format draws its pictures at any size asked (SVG).
bool Scalable(GdkPixbufLoader* loader)
{
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
    return format != nullptr && gdk_pixbuf_format_is_scalable(format);
}

// Called once the loader knows the image's size, before it holds any pixel: refuses a
// raster image over the pixel limit (a size of 0 stops the loader) and scales a large one
// down, which the JPEG loader does while decoding and a vector format by drawing at that
// size, whatever size it claims.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* limits = static_cast<LoadLimits*>(data);
    if (width <= 0 || height <= 0 ||
        (!Scalable(loader) && std::int64_t(width) * height > kMaxImagePixels)) {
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
// (`*read_error` is then its errno) or the loader refuses or fails; `bytes` then holds what
// was read. A file that shrinks meanwhile leaves `bytes` short. A vector format, known from
// the first block, parses all it is given when closed: one over its byte bound is refused
// (`refused` set) before it is given more.
bool Fed(const OpenFile& file, std::size_t size, GdkPixbufLoader* loader, bool& refused,
         std::string& bytes, int* read_error)
{
    constexpr std::size_t kBlock = 65536;
    bytes.reserve(size);
    for (std::size_t done = 0; done < size;) {
        if (done == bytes.size()) {
            bytes.resize(std::min(size, done + kBlock));
            ssize_t got;
            do
                got = file.files.Read(file.fd, bytes.data() + done, bytes.size() - done);
            while (got < 0 && errno == EINTR);
            if (got < 0)
                *read_error = errno;
            bytes.resize(done + std::size_t(std::max<ssize_t>(got, 0)));
            if (got <= 0)
                return got == 0;
        }
        const std::size_t block = std::min(bytes.size() - done, kBlock);
        const auto* start = reinterpret_cast<const guchar*>(bytes.data() + done);
        if (!gdk_pixbuf_loader_write(loader, start, gsize(block), nullptr) || refused)
            return false;
        if (Scalable(loader) && std::int64_t(size) > kMaxVectorBytes) {
            refused = true;
            return false;
        }
        done += block;
    }
    return true;
}

// One loader's reading of the picture (see Fed), fitted and turned upright; null when it is
// not a whole picture within the limits, with `failed` set when the loader made no picture
// of the bytes (not when it was stopped for the picture's size, nor when reading failed).
GObjectPtr<GdkPixbuf> Loaded(const GObjectPtr<GdkPixbufLoader>& loader, const OpenFile& file,
                             std::size_t size, int fit_edge, std::string& bytes, bool& failed,
                             int* read_error)
{
    LoadLimits limits{fit_edge};
    bool& refused = limits.refused;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &limits);
    const bool fed = Fed(file, size, loader.get(), refused, bytes, read_error);
    // A loader must be closed, whatever happened, before it goes. A loader that takes the
    // bytes whole (SVG) learns the size only now, and may hand over a picture even when
    // refused it.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    // Some loaders close without an error, and without a picture, on bytes not their own.
    GdkPixbuf* read = fed && closed && !refused ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    failed = !refused && *read_error == 0 && read == nullptr;
    GdkPixbuf* pixbuf = read && ReachesImageEnd(bytes) ? read : nullptr;
    return GObjectPtr<GdkPixbuf>(pixbuf ? gdk_pixbuf_apply_embedded_orientation(pixbuf) : nullptr);
}

// Sets `picture` to the picture in the file at `path`, fitted within `fit_edge` pixels a
// side and turned upright, or to null when it is not a whole picture within the limits.
// Read by the named gdk-pixbuf format, which saves guessing the format from the bytes;
// when that format fails on them (a file under a misleading name), or with no format
// named, by the format gdk-pixbuf guesses. A picture refused for its size stays refused.
// The status of the open, fstat or read that failed.
status_t Decoded(FileSystem& files, const char* path, const char* format, int fit_edge,
                 GObjectPtr<GdkPixbuf>* picture)
{
    picture->reset();
    const OpenFile file{files, files.Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0)};
    struct stat st;
    if (file.fd < 0 || files.Fstat(file.fd, &st) != 0)
        return StatusFromErrno(errno);
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxImageBytes)
        return B_OK;
    const std::size_t size = std::size_t(st.st_size);
    std::string bytes;
    bool failed = true;
    int read_error = 0;
    if (format != nullptr) {
        const GObjectPtr<GdkPixbufLoader> named(gdk_pixbuf_loader_new_with_type(format, nullptr));
        if (named)
            *picture = Loaded(named, file, size, fit_edge, bytes, failed, &read_error);
        if (read_error != 0)
            return StatusFromErrno(read_error);
        if (!failed)
            return B_OK;
    }
    const GObjectPtr<GdkPixbufLoader> guessing(gdk_pixbuf_loader_new());
    *picture = Loaded(guessing, file, size, fit_edge, bytes, failed, &read_error);
    return read_error != 0 ? StatusFromErrno(read_error) : B_OK;
}

}  // namespace

status_t ThumbnailsShown(GFile* file, const struct stat& link, bool* shown)
{
    *shown = false;
    if (!S_ISREG(link.st_mode))
        return B_OK;
    const std::string& preference = ThumbnailPreference();
    *shown = preference != "never";
    if (preference == "always" || !*shown)
        return B_OK;
    bool remote = false;
    const status_t asked = IsRemote(file, link.st_dev, &remote);
    *shown = !remote;
    return asked;
}

status_t EntryThumbnail(FileSystem& files, const std::string& path, const struct stat& link,
                        GFileInfo* info, GObjectPtr<GdkPixbuf>* thumbnail)
{
    thumbnail->reset();
    const char* format = PixbufFormat(g_file_info_get_content_type(info));
    const bool image = format != nullptr;
    if (image && link.st_size > kMaxImageBytes)
        return B_OK;
    const bool valid = g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_THUMBNAIL_IS_VALID);
    const char* cached = g_file_info_get_attribute_byte_string(info, G_FILE_ATTRIBUTE_THUMBNAIL_PATH);
    if (cached != nullptr && valid)
        return Decoded(files, cached, nullptr, kLargeThumbnailEdge, thumbnail);
    // A failure record stands until the file changes; then a thumbnailer tries again.
    const bool failed = g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_THUMBNAILING_FAILED);
    if (!image || (failed && valid))
        return B_OK;
    return Decoded(files, path.c_str(), format, kThumbnailEdge, thumbnail);
}

namespace {

// Sets `*thumbnail` to the cache's valid `normal` thumbnail of the file at `path` as it is
// now; to null without one. The status of a failed look or read.
status_t NormalCachedThumbnail(FileSystem& files, const std::string& path,
                               const struct stat& link, GObjectPtr<GdkPixbuf>* thumbnail)
{
    thumbnail->reset();
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GChars uri(g_file_get_uri(file.get()));
    const GChars md5(g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.get(), -1));
    const std::string cached = std::string(g_get_user_cache_dir()) + "/thumbnails/normal/" +
                               md5.get() + ".png";
    if (files.Access(cached.c_str(), F_OK) != 0)
        return errno == ENOENT ? B_OK : StatusFromErrno(errno);
    GObjectPtr<GdkPixbuf> found;
    if (const status_t decoded = Decoded(files, cached.c_str(), "png", kThumbnailEdge, &found); decoded != B_OK)
        return decoded;
    const char* named = found ? gdk_pixbuf_get_option(found.get(), "tEXt::Thumb::URI") : nullptr;
    const char* mtime = found ? gdk_pixbuf_get_option(found.get(), "tEXt::Thumb::MTime") : nullptr;
    if (named && mtime && std::string(named) == uri.get() &&
        std::string(mtime) == std::to_string(link.st_mtime))
        *thumbnail = std::move(found);
    return B_OK;
}

}  // namespace

status_t NormalOnlyThumbnail(FileSystem& files, const std::string& path, const struct stat& link,
                             GFileInfo* info, GObjectPtr<GdkPixbuf>* thumbnail)
{
    thumbnail->reset();
    const char* format = PixbufFormat(g_file_info_get_content_type(info));
    if (format == nullptr || link.st_size > kMaxImageBytes)
        return B_OK;
    if (const status_t cached = NormalCachedThumbnail(files, path, link, thumbnail);
        cached != B_OK || *thumbnail)
        return cached;
    return Decoded(files, path.c_str(), format, kThumbnailEdge, thumbnail);
}

bool IsReadableImage(GFileInfo* info)
{
    return PixbufFormat(g_file_info_get_content_type(info)) != nullptr;
}

status_t BoundedPicture(FileSystem& files, const char* path, GObjectPtr<GdkPixbuf>* picture)
{
    return Decoded(files, path, nullptr, kThumbnailEdge, picture);
}
