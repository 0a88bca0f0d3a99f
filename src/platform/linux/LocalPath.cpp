// LocalPath.cpp: GIO's reading of command-line arguments.
#include "platform/LocalPath.h"

#include <gio/gio.h>

#include <memory>

status_t LocalPathFor(const char* argument, std::string& path)
{
    const std::unique_ptr<GFile, decltype(&g_object_unref)> file(
        g_file_new_for_commandline_arg(argument), g_object_unref);
    const std::unique_ptr<char, decltype(&g_free)> local(g_file_get_path(file.get()), g_free);
    if (!local)
        return B_BAD_VALUE;
    path = local.get();
    return B_OK;
}
