// Mount.h: a small file system mounted on a test's folder for the test's life (root only).
#pragma once

#include <string>
#include <sys/mount.h>
#include <unistd.h>

class Mount {
public:
    // `type` is "tmpfs", "ramfs", ...; `options` as mount(8) takes them after -o.
    Mount(const std::string& type, const std::string& target, const std::string& options = "")
        : target_(target)
    {
        mounted_ = geteuid() == 0 &&
                   mount("none", target.c_str(), type.c_str(), 0, options.c_str()) == 0;
    }
    ~Mount()
    {
        if (mounted_)
            umount2(target_.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool Mounted() const { return mounted_; }
    bool MakeReadOnly()
    {
        return mount(nullptr, target_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string target_;
    bool mounted_;
};
