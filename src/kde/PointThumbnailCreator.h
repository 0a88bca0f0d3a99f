// PointThumbnailCreator.h: the thumbnail plugin Dolphin and KDE's file dialogs load for point files.
#pragma once

#include <QVariantList>

#include <KIO/ThumbnailCreator>

// Draws a point file with the same view as quessel-thumbnailer, inside KIO's thumbnail
// worker: KIO runs no freedesktop thumbnailer, only plugins of this kind.
class PointThumbnailCreator : public KIO::ThumbnailCreator {
    Q_OBJECT

public:
    PointThumbnailCreator(QObject* parent, const QVariantList& args);

    KIO::ThumbnailResult create(const KIO::ThumbnailRequest& request) override;
};
