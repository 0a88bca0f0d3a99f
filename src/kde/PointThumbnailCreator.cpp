// PointThumbnailCreator.cpp: reads the point file KIO names and draws it with the point view.
#include "PointThumbnailCreator.h"

#include <algorithm>
#include <string_view>

#include <KPluginFactory>
#include <QFile>

#include "point/PointView.h"

K_PLUGIN_CLASS_WITH_JSON(PointThumbnailCreator, "quesselthumbnail.json")

PointThumbnailCreator::PointThumbnailCreator(QObject* parent, const QVariantList& args)
    : KIO::ThumbnailCreator(parent, args)
{
}

KIO::ThumbnailResult PointThumbnailCreator::create(const KIO::ThumbnailRequest& request)
{
    const QSize target = request.targetSize();
    const QImage image = DrawPointFile(request.url().toLocalFile(),
                                       std::min(target.width(), target.height()));
    return image.isNull() ? KIO::ThumbnailResult::fail() : KIO::ThumbnailResult::pass(image);
}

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
    const RgbaImage drawn =
        PointView(std::clamp(size, kMinPictureSize, kMaxPictureSize)).Render(points);
    const QImage view(drawn.pixels.data(), drawn.width, drawn.height, drawn.width * 4,
                      QImage::Format_RGBA8888);
    return view.copy();
}

#include "PointThumbnailCreator.moc"
