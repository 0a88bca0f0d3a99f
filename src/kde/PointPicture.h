// PointPicture.h: a point file drawn as a Qt picture, for KDE's thumbnail plugin.
#pragma once

#include <QImage>
#include <QString>

// The point file at `path` drawn with the point view as a `size` x `size` picture
// (non-premultiplied RGBA), `size` kept to the sides the view draws; a null
// picture when the file cannot be read or is no point file.
QImage DrawPointFile(const QString& path, int size);
