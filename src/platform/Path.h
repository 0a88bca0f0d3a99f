// Path.h: the absolute path of an entry.
#pragma once

#include <string>

#include "platform/Entry.h"

class BPath {
public:
    explicit BPath(const entry_ref* ref);

    status_t InitCheck() const { return status_; }
    // The absolute path, without doubled slashes; null when not initialised.
    const char* Path() const { return status_ == B_OK ? path_.c_str() : nullptr; }

private:
    std::string path_;
    status_t status_;
};
