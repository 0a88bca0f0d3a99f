// PointPicture.cpp: reads a point file as the point file tools do and draws it with the point view.
#include "PointPicture.h"

#include <string>

#include <QFile>

#include "platform/SmallFile.h"
#include "point/PointView.h"

QImage DrawPointFile(const QString& path, int size)
{
    std::string bytes;
    PointCloud points;
    if (path.isEmpty() ||
        ReadSmallFile(QFile::encodeName(path).constData(), kMaxPointFileSize, bytes) != B_OK ||
        ReadPointFile(bytes, points))
        return {};
    const RgbaImage drawn = PointView(size).Render(points);
    const QImage view(drawn.pixels.data(), drawn.width, drawn.height, drawn.width * 4,
                      QImage::Format_RGBA8888);
    return view.copy();
}
