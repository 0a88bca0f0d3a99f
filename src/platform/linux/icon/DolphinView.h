// DolphinView.h: which of its views KDE's file manager shows a folder in, from its settings.
#pragma once

#include "platform/SupportDefs.h"

class FileSystem;
struct XdgFolders;

// Dolphin's view modes, as its view properties number them (`[Dolphin] ViewMode=`).
enum class DolphinViewMode { kIcons = 0, kDetails = 1, kCompact = 2 };

// Sets `*mode` to the view Dolphin shows folders in: the `ViewMode` of its global view
// properties (the data home's dolphin/view_properties/global/.directory), the icon view
// where nothing sets one or the value is none of the three. The file is read through
// `files`; one that is not there for the user (IsNoSmallFile) says nothing, a read that
// fails otherwise is its status, as another view would be drawn. A folder's own view properties (dolphinrc's
// `GlobalViewProps=false`) are not read: the global ones stand for them.
status_t DolphinViewOf(FileSystem& files, const XdgFolders& folders, DolphinViewMode* mode);
