// Node.h: an open file-system node, for access to its attributes.
#pragma once

#include "platform/SupportDefs.h"

class FileSystem;
class OutputFile;

class BNode {
public:
    // Opens the node at `path`, following a link to it; never blocks on a FIFO.
    explicit BNode(const char* path);
    // The new file `file` is writing, before it takes its name (or before it is made, where
    // its bytes are held); the file must outlive it.
    explicit BNode(OutputFile* file);
    ~BNode();
    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;

    status_t InitCheck() const { return status_; }

private:
    friend class BNodeInfo;

    FileSystem* files_;  // where fd_ is open
    int fd_ = -1;
    OutputFile* output_ = nullptr;  // the new file, whose attributes go through it
    bool owns_fd_ = true;
    status_t status_;
};
