// Node.h: an open file-system node, for access to its attributes.
#pragma once

#include "platform/SupportDefs.h"

class BNode {
public:
    // Opens the node at `path`, following a link to it; never blocks on a FIFO.
    explicit BNode(const char* path);
    ~BNode();
    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;

    status_t InitCheck() const { return status_; }

private:
    friend class BNodeInfo;

    int fd_ = -1;
    status_t status_;
};
