// NodeInfo.h: a node's file type, and the icon the file manager shows for an entry.
#pragma once

#include "platform/Entry.h"
#include "platform/Node.h"
#include "point/PointFormat.h"

class BBitmap;

enum icon_size { B_MINI_ICON = 16, B_LARGE_ICON = 32 };
static_assert(B_LARGE_ICON == kIconSize, "the large icon is the one a point file is made from");

class BNodeInfo {
public:
    explicit BNodeInfo(BNode* node);

    status_t InitCheck() const { return status_; }
    // Records `type` ("supertype/subtype") as the file's MIME type.
    status_t SetType(const char* type);

    // Fills a 32 x 32 B_CMAP8 bitmap, at its own row stride, with the icon a GTK file
    // manager shows for the entry, mapped onto the system palette, and marks it private
    // (BBitmap::SetPrivate) where a picture it was drawn from is one not every user may
    // read.
    static status_t GetTrackerIcon(const entry_ref* ref, BBitmap* icon, icon_size which);

private:
    BNode* node_;
    status_t status_;
};
