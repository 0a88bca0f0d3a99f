// BuiltinIcons.h: plain icons drawn in code, for entries that no icon theme covers.
#pragma once

#include "platform/linux/icon/IconKind.h"
#include "platform/linux/icon/MappedIcon.h"

// A page for documents, a folder for folders, a grey diamond for everything else.
const MappedIcon& BuiltinIcon(IconKind kind);
