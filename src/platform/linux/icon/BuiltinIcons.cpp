// BuiltinIcons.cpp: plain icons drawn in code, for a machine without any icon theme.
#include "platform/linux/icon/BuiltinIcons.h"
#include "platform/linux/Palette.h"

namespace {

struct Canvas {
    MappedIcon pixels{};  // all transparent

    void Fill(int left, int top, int right, int bottom, uint8 index)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                pixels[kIconSize * y + x] = index;
    }
    void Frame(int left, int top, int right, int bottom, uint8 fill, uint8 edge)
    {
        Fill(left, top, right, bottom, edge);
        Fill(left + 1, top + 1, right - 1, bottom - 1, fill);
    }
};

// A white page with a grey edge and a folded corner.
MappedIcon Document()
{
    Canvas c;
    const uint8 paper = NearestOpaqueIndex(255, 255, 255);
    const uint8 edge = NearestOpaqueIndex(102, 102, 102);
    c.Frame(6, 2, 25, 29, paper, edge);
    for (int i = 0; i < 6; ++i)
        c.Fill(26 - 6 + i, 2 + i, 25, 2 + i, kTransparentIndex);
    c.Fill(19, 2, 19, 8, edge);
    c.Fill(19, 8, 25, 8, edge);
    return c.pixels;
}

// A yellow folder with a tab.
MappedIcon Folder()
{
    Canvas c;
    const uint8 body = NearestOpaqueIndex(255, 204, 51);
    const uint8 edge = NearestOpaqueIndex(153, 102, 0);
    c.Frame(2, 5, 13, 10, body, edge);
    c.Frame(2, 8, 29, 27, body, edge);
    return c.pixels;
}

// A grey diamond, for devices, FIFOs, sockets and broken links.
MappedIcon Other()
{
    Canvas c;
    const uint8 fill = NearestOpaqueIndex(153, 153, 153);
    for (int y = 4; y <= 27; ++y) {
        const int half = y < 16 ? y - 4 : 27 - y;
        c.Fill(15 - half, y, 16 + half, y, fill);
    }
    return c.pixels;
}

}  // namespace

const MappedIcon& BuiltinIcon(IconKind kind)
{
    static const MappedIcon document = Document(), folder = Folder(), other = Other();
    switch (kind) {
    case IconKind::kFolder:
        return folder;
    case IconKind::kDocument:
        return document;
    default:
        return other;
    }
}
