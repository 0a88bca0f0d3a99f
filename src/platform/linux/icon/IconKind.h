// IconKind.h: what an entry is, as far as its generic and built-in icons go.
#pragma once

enum class IconKind { kDocument, kFolder, kOther };
