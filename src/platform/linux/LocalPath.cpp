// LocalPath.cpp: paths as given, file: URIs by GLib, other URIs through GIO's file system.
#include "platform/LocalPath.h"

#include <gio/gio.h>

#include <cstring>

#include "platform/linux/GObjectPtr.h"

namespace {

// The scheme of a URI, "scheme://..."; null for a path.
const char* UriScheme(const char* argument)
{
    const char* scheme = g_uri_peek_scheme(argument);
    if (scheme == nullptr || std::strncmp(argument + std::strlen(scheme), "://", 3) != 0)
        return nullptr;
    return scheme;
}

// Another scheme's local path: GIO's file system modules know the desktop's FUSE mount.
char* PathThroughGio(const char* uri)
{
    const GObjectPtr<GFile> file(g_file_new_for_uri(uri));
    return g_file_get_path(file.get());
}

}  // namespace

bool IsUri(const char* argument)
{
    return UriScheme(argument) != nullptr;
}

status_t LocalPathFor(const char* argument, std::string& path)
{
    const char* scheme = UriScheme(argument);
    GChars local;
    if (scheme == nullptr)
        local.reset(g_strdup(argument));
    else if (std::strcmp(scheme, "file") == 0)
        // Without GIO's modules, whose loading would cost more than the thumbnail.
        local.reset(g_filename_from_uri(argument, nullptr, nullptr));
    else
        local.reset(PathThroughGio(argument));
    if (!local)
        return B_BAD_VALUE;
    path = local.get();
    return B_OK;
}
