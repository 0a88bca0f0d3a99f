// Node.cpp: nodes and their type attribute, stored as the freedesktop user.mime_type.
#include "platform/Node.h"

#include <cstring>
#include <fcntl.h>

#include "platform/NodeInfo.h"
#include "platform/OutputFile.h"
#include "platform/linux/FileSystem.h"

namespace {

constexpr char kTypeAttribute[] = "user.mime_type";

// A token of a MIME type: a letter or digit, then letters, digits and !#$&^_.+-
bool IsTypeToken(const char* begin, const char* end)
{
    // The length is measured before any character is read: a type such as "/png" or "image/" fails
    // here for its empty half.
    if (begin == end || end - begin > 127)
        return false;
    for (const char* c = begin; c != end; ++c) {
        const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                           (*c >= '0' && *c <= '9');
        // The first character must be a letter or digit, so "image/svg+xml" passes and
        // "image/+xml" does not.
        if (!alnum && (c == begin || std::strchr("!#$&^_.+-", *c) == nullptr))
            return false;
    }
    return true;
}

bool IsMimeType(const char* type)
{
    const char* slash = std::strchr(type, '/');
    if (slash == nullptr)
        return false;
    const char* end = type + std::strlen(type);
    // The second token runs to the end of the string, and neither a slash nor a semicolon is a
    // token character. So "a/b/c" and "text/plain; charset=utf-8" are refused.
    return IsTypeToken(type, slash) && IsTypeToken(slash + 1, end);
}

}  // namespace

BNode::BNode(const char* path)
    : files_(&Files()), status_(B_BAD_VALUE)
{
    if (path == nullptr)
        return;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. Reading access is enough, as
    // Linux checks the right to set a user attribute against the file and not the descriptor's
    // mode.
    fd_ = files_->Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    status_ = fd_ < 0 ? StatusFromErrno(errno) : B_OK;
}

// A node over a file still being written. The descriptor stays the OutputFile's, so the destructor
// closes nothing.
BNode::BNode(OutputFile* file)
    : files_(&Files()),
      output_(file),
      owns_fd_(false),
      status_(file == nullptr || file->Stream() == nullptr ? B_BAD_VALUE : B_OK)
{
}

BNode::~BNode()
{
    if (owns_fd_ && fd_ >= 0)
        files_->Close(fd_);
}

// Keeps the pointer, so the node must outlive this object; its status is taken once, here.
BNodeInfo::BNodeInfo(BNode* node)
    : node_(node), status_(node == nullptr ? B_BAD_VALUE : node->InitCheck())
{
}

status_t BNodeInfo::SetType(const char* type)
{
    // Must come first: a null node has a bad status, and `node_` is followed below.
    if (status_ != B_OK)
        return status_;
    if (type == nullptr || !IsMimeType(type))
        return B_BAD_VALUE;
    // The OutputFile may be holding its bytes with no file made yet, so it has to place the
    // attribute itself.
    if (node_->output_ != nullptr)
        return node_->output_->SetAttribute(kTypeAttribute, type);
    // The value is stored without its null. Flags of 0 create the attribute or replace the one
    // there.
    if (node_->files_->Fsetxattr(node_->fd_, kTypeAttribute, type, std::strlen(type), 0) != 0)
        return StatusFromErrno(errno);
    return B_OK;
}
