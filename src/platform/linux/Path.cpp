// Path.cpp: an entry's absolute path from its reference.
#include "platform/Path.h"

BPath::BPath(const entry_ref* ref)
    : status_(B_BAD_VALUE)
{
    if (ref == nullptr || ref->name.empty() || ref->directory_path.empty())
        return;
    path_ = ref->directory_path;
    // "." in "/" is the root itself.
    if (ref->name != ".") {
        if (path_.back() != '/')
            path_ += '/';
        path_ += ref->name;
    }
    status_ = B_OK;
}
