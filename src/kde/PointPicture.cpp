// PointPicture.cpp: reads a point file through Qt and draws it with the point view.
#include "PointPicture.h"

#include <string_view>

#include <QByteArray>
#include <QFile>

#include "point/PointView.h"

QImage DrawPointFile(const QString& path, int size)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // One byte past the bound tells a file that is too long from one that fits.
    const QByteArray bytes = file.read(qint64(kMaxPointFileSize) + 1);
    PointCloud points;
    if (ReadPointFile(std::string_view(bytes.constData(), std::size_t(bytes.size())), points))
        return {};
    const RgbaImage drawn = PointView(size).Render(points);
    const QImage view(drawn.pixels.data(), drawn.width, drawn.height, drawn.width * 4,
                      QImage::Format_RGBA8888);
    return view.copy();
}
