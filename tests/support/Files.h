// Files.h: what tests read back from the file system.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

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

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline mode_t PermissionsOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An earlier point file as a test needs it: `text`, typed text/plain, permission bits `mode`.
inline void PlantTypedFile(const std::string& path, const std::string& text, mode_t mode)
{
    std::filesystem::remove(path);
    std::ofstream(path) << text;
    setxattr(path.c_str(), "user.mime_type", "text/plain", 10, 0);
    chmod(path.c_str(), mode);
}
