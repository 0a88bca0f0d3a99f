// PointThumbnailCreator.cpp: answers KIO's thumbnail requests for point files.
#include "PointThumbnailCreator.h"

#include <algorithm>

#include <KPluginFactory>

#include "PointPicture.h"

// Answers a KIO thumbnail request with the picture DrawPointFile makes, or with a failure when
// that picture is null.
K_PLUGIN_CLASS_WITH_JSON(PointThumbnailCreator, "quesselthumbnail.json")

PointThumbnailCreator::PointThumbnailCreator(QObject* parent, const QVariantList& args)
    : KIO::ThumbnailCreator(parent, args)
{
}

KIO::ThumbnailResult PointThumbnailCreator::create(const KIO::ThumbnailRequest& request)
{
    const QSize target = request.targetSize();
    // The picture is square, so the shorter side decides: a 256 x 128 target gives 128. A URL that
    // is not local yields an empty path, hence a null picture.
    const QImage image = DrawPointFile(request.url().toLocalFile(),
                                       std::min(target.width(), target.height()));
    return image.isNull() ? KIO::ThumbnailResult::fail() : KIO::ThumbnailResult::pass(image);
}

#include "PointThumbnailCreator.moc"
