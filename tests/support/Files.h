// Files.h: what tests read back from the file system.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

inline std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The file's user.mime_type attribute, or "" without one.
inline std::string TypeOf(const std::string& path)
{
    char value[256];
    const ssize_t size = getxattr(path.c_str(), "user.mime_type", value, sizeof value);
    return size < 0 ? "" : std::string(value, std::size_t(size));
}
