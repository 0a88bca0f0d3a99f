// Thumbnail.cpp: an entry's thumbnail as Nautilus and Thunar draw it, from the shared cache
// (through GIO) or made from the image, which is untrusted: its size is read from its
// header, and a picture too large is refused before any pixel is decoded; a vector image is
// drawn out of the process, bounded in time.
#include "platform/linux/icon/Thumbnail.h"

#include <fcntl.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "platform/SmallFile.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/icon/ImageBounds.h"
#include "platform/linux/icon/ImageEnd.h"
#include "platform/linux/icon/LoadError.h"
#include "platform/linux/icon/SvgDrawing.h"
#include "platform/linux/icon/ThumbnailFit.h"

namespace {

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

// Sets `*remote` to whether GIO counts the file system holding the file, on `device`, as
// remote (NFS, SMB, SSH, ...); the status of GIO's error when it cannot tell. Asked again
// only when the device differs from the one `last` holds.
status_t IsRemote(GFile* file, dev_t device, RemoteAnswer& last, bool* remote)
{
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
        KeepVectorFormatsOut();
        std::map<std::string, std::string> found;
        GSList* all = gdk_pixbuf_get_formats();
        for (GSList* item = all; item != nullptr; item = item->next) {
            auto* format = static_cast<GdkPixbufFormat*>(item->data);
            const GChars name(gdk_pixbuf_format_get_name(format));
            if (gdk_pixbuf_format_is_disabled(format) && !IsVectorFormat(name.get()))
                continue;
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

// The folders of the thumbnail cache GIO looks in for a file's thumbnail and its failure
// record, under $XDG_CACHE_HOME/thumbnails.
constexpr const char* kCacheFolders[] = {"normal", "large", "x-large", "xx-large",
                                         "fail/gnome-thumbnail-factory"};

// B_OK where GIO's answer `info` for the file at `path`, which has no valid thumbnail,
// stands: GIO takes a thumbnail or failure record it cannot stat or open for none, and an
// entry's first bytes it cannot read for a type guessed by the name, without a word. Where
// the cache holds no file of the entry's name (stat'ed through `files`) nothing was
// passed over; where it holds one, GIO is asked again, and a second answer that differs
// is B_IO_ERROR. The status of a failed look or query.
status_t ConfirmedWithoutThumbnail(FileSystem& files, const std::string& path, GFileInfo* info)
{
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GChars uri(g_file_get_uri(file.get()));
    const GChars md5(g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.get(), -1));
    bool cached = false;
    for (const char* folder : kCacheFolders) {
        const std::string name = std::string(g_get_user_cache_dir()) + "/thumbnails/" + folder +
                                 "/" + md5.get() + ".png";
        struct stat st;
        if (files.Stat(name.c_str(), &st) == 0)
            cached = true;
        else if (errno != ENOENT && errno != ENOTDIR)
            return StatusFromErrno(errno);
    }
    if (!cached)
        return B_OK;
    static const std::string attributes =
        std::string(G_FILE_ATTRIBUTE_STANDARD_TYPE) + "," + kThumbnailAttributes;
    GError* failure = nullptr;
    const GObjectPtr<GFileInfo> again(g_file_query_info(
        file.get(), attributes.c_str(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &failure));
    const GErrorPtr error(failure);
    if (!again)
        return StatusFromGError(error.get());
    return SameThumbnailAttributes(info, again.get()) ? B_OK : B_IO_ERROR;
}

// Hands the loader the file's bytes block by block: first those already read into `bytes`,
// then the rest of its `size` bytes, read into `bytes` as they go. False when reading fails
// (`*read_error` is then its errno) or the loader refuses or fails; `bytes` then holds what
// was read. A file that shrinks meanwhile leaves `bytes` short.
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
        done += block;
    }
    return true;
}

// One loader's reading of the picture (see Fed), fitted and turned upright; null when it is
// not a whole picture within the limits, with `failed` set when the loader made no picture
// of the bytes (not when it was stopped for the picture's size, nor when reading failed).
GObjectPtr<GdkPixbuf> Loaded(const GObjectPtr<GdkPixbufLoader>& loader, const OpenFile& file,
                             std::size_t size, const ThumbnailLimits& fit, std::string& bytes,
                             bool& failed, int* read_error)
{
    ThumbnailLimits limits = fit;
    bool& refused = limits.refused;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(FitThumbnail), &limits);
    const bool fed = Fed(file, size, loader.get(), refused, bytes, read_error);
    // A loader must be closed, whatever happened, before it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    // Some loaders close without an error, and without a picture, on bytes not their own.
    GdkPixbuf* read = fed && closed && !refused ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    failed = !refused && *read_error == 0 && read == nullptr;
    GdkPixbuf* pixbuf = read && ReachesImageEnd(bytes) ? read : nullptr;
    return GObjectPtr<GdkPixbuf>(pixbuf ? gdk_pixbuf_apply_embedded_orientation(pixbuf) : nullptr);
}

// The vector image open as `file`, of `size` bytes, read from it into `bytes` and drawn by
// the helper (SvgDrawing.h) in the named format as a made thumbnail; `*failed` set when the
// helper made no picture of the bytes, for another format to try on them. One over its
// byte or time bound keeps its icon, as an image over the bounds does. The status of the
// failed read or of a helper that could not be run or ended without an answer (DrawSvg).
status_t DrawnVector(const OpenFile& file, std::size_t size, const char* format,
                     std::string& bytes, GObjectPtr<GdkPixbuf>* picture, bool* failed)
{
    *failed = false;
    if (std::int64_t(size) > kMaxVectorBytes)
        return B_OK;
    const status_t read = ReadSmallFile(file.files, file.fd, std::size_t(kMaxVectorBytes), bytes);
    if (read == StatusFromErrno(EFBIG))  // grown since
        return B_OK;
    if (read != B_OK)
        return read;
    status_t drawn = B_OK;
    if (const status_t ran = DrawSvg(bytes, SvgFit::kThumbnail, format, picture, &drawn); ran != B_OK)
        return ran;
    *failed = drawn != B_OK && drawn != StatusFromErrno(ETIMEDOUT) && drawn != StatusFromErrno(EFBIG);
    return B_OK;
}

// Sets `picture` to the picture in the file at `path`, fitted within `fit_edge` pixels a
// side and turned upright, or to null when it is not a whole picture within the limits
// (a raster image's pixels within `max_pixels`).
// Read by the named gdk-pixbuf format, which saves guessing the format from the bytes;
// when that format fails on them (a file under a misleading name), or with no format
// named, by the format gdk-pixbuf guesses. A vector format's image is drawn by the helper
// (DrawnVector); no loader of this process draws one, so bytes guessed to be one keep the
// icon. A picture refused for its size stays refused. The file is opened once, without
// blocking, and a link followed only where `follow` says so. The status of the open,
// fstat or read that failed; B_BAD_TYPE for a file that is not regular (a FIFO renamed
// over a file that was one when GIO typed it).
status_t Decoded(FileSystem& files, const char* path, const char* format, int fit_edge,
                 bool follow, GObjectPtr<GdkPixbuf>* picture,
                 std::int64_t max_pixels = kMaxImagePixels)
{
    picture->reset();
    const ThumbnailLimits limits{.fit_edge = fit_edge, .max_pixels = max_pixels};
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    const OpenFile file{files, files.Open(path, flags, 0)};
    struct stat st;
    if (file.fd < 0 || files.Fstat(file.fd, &st) != 0)
        return StatusFromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return B_BAD_TYPE;
    if (st.st_size > kMaxImageBytes)
        return B_OK;
    const std::size_t size = std::size_t(st.st_size);
    std::string bytes;
    bool failed = true;
    int read_error = 0;
    if (format != nullptr && IsVectorFormat(format)) {
        const status_t drawn = DrawnVector(file, size, format, bytes, picture, &failed);
        if (drawn != B_OK || !failed)
            return drawn;
    } else if (format != nullptr) {
        const GObjectPtr<GdkPixbufLoader> named(gdk_pixbuf_loader_new_with_type(format, nullptr));
        if (named)
            *picture = Loaded(named, file, size, limits, bytes, failed, &read_error);
        if (read_error != 0)
            return StatusFromErrno(read_error);
        if (!failed)
            return B_OK;
    }
    const GObjectPtr<GdkPixbufLoader> guessing(gdk_pixbuf_loader_new());
    *picture = Loaded(guessing, file, size, limits, bytes, failed, &read_error);
    return read_error != 0 ? StatusFromErrno(read_error) : B_OK;
}

}  // namespace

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

status_t ThumbnailsShown(GFile* file, const struct stat& link, const std::string& preference,
                         RemoteAnswer& last, bool* shown)
{
    *shown = false;
    if (!S_ISREG(link.st_mode))
        return B_OK;
    *shown = preference != "never";
    if (preference == "always" || !*shown)
        return B_OK;
    bool remote = false;
    const status_t asked = IsRemote(file, link.st_dev, last, &remote);
    *shown = !remote;
    return asked;
}

bool SameThumbnailAttributes(GFileInfo* a, GFileInfo* b)
{
    static const char* const kAttributes[] = {
        G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
        G_FILE_ATTRIBUTE_THUMBNAIL_PATH, G_FILE_ATTRIBUTE_THUMBNAIL_IS_VALID,
        G_FILE_ATTRIBUTE_THUMBNAILING_FAILED};
    for (const char* attribute : kAttributes) {
        const bool has = g_file_info_has_attribute(a, attribute);
        if (has != bool(g_file_info_has_attribute(b, attribute)))
            return false;
        if (!has)
            continue;
        const GChars one(g_file_info_get_attribute_as_string(a, attribute));
        const GChars other(g_file_info_get_attribute_as_string(b, attribute));
        if (g_strcmp0(one.get(), other.get()) != 0)
            return false;
    }
    return true;
}

status_t EntryThumbnail(FileSystem& files, const std::string& path, const struct stat& link,
                        GFileInfo* info, GObjectPtr<GdkPixbuf>* thumbnail,
                        std::int64_t max_pixels)
{
    thumbnail->reset();
    const char* format = PixbufFormat(g_file_info_get_content_type(info));
    const bool image = format != nullptr;
    if (image && link.st_size > kMaxImageBytes)
        return B_OK;
    const bool valid = g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_THUMBNAIL_IS_VALID);
    const char* cached = g_file_info_get_attribute_byte_string(info, G_FILE_ATTRIBUTE_THUMBNAIL_PATH);
    if (cached != nullptr && valid)
        return Decoded(files, cached, nullptr, kLargeThumbnailEdge, false, thumbnail);
    if (const status_t confirmed = ConfirmedWithoutThumbnail(files, path, info); confirmed != B_OK)
        return confirmed;
    // A failure record stands until the file changes; then a thumbnailer tries again.
    const bool failed = g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_THUMBNAILING_FAILED);
    if (!image || (failed && valid))
        return B_OK;
    return Decoded(files, path.c_str(), format, kThumbnailEdge, false, thumbnail, max_pixels);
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
    // The cache's file is not typed before: one not regular is no thumbnail.
    if (const status_t decoded =
            Decoded(files, cached.c_str(), "png", kThumbnailEdge, false, &found);
        decoded != B_OK && decoded != B_BAD_TYPE)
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
    return Decoded(files, path.c_str(), format, kThumbnailEdge, false, thumbnail);
}

bool IsReadableImage(GFileInfo* info)
{
    return PixbufFormat(g_file_info_get_content_type(info)) != nullptr;
}

bool IsVectorImage(GFileInfo* info)
{
    const char* format = PixbufFormat(g_file_info_get_content_type(info));
    return format != nullptr && IsVectorFormat(format);
}

void ReadyImageFormats()
{
    PixbufFormat(nullptr);
}

status_t BoundedPicture(FileSystem& files, const char* path, GObjectPtr<GdkPixbuf>* picture)
{
    // Followed as Nautilus and Caja follow a custom icon's link, to a file within the same
    // bounds; one not regular is no picture, the file manager's own icon shown instead.
    const status_t decoded = Decoded(files, path, nullptr, kThumbnailEdge, true, picture);
    return decoded == B_BAD_TYPE ? B_OK : decoded;
}
