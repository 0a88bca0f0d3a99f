// PointThumbnailCreator.h: the thumbnail plugin KDE's file dialogs and Dolphin load for point files.
#pragma once

#include <QImage>
#include <QString>
#include <QVariantList>

#include <KIO/ThumbnailCreator>

// Draws a point file with the same view as quessel-thumbnailer, inside KIO's thumbnail
// worker: KIO takes no freedesktop thumbnailer, only plugins of this kind.
class PointThumbnailCreator : public KIO::ThumbnailCreator {
    Q_OBJECT

public:
    PointThumbnailCreator(QObject* parent, const QVariantList& args);

    KIO::ThumbnailResult create(const KIO::ThumbnailRequest& request) override;
};

// The point file at `path` drawn as a `size` x `size` picture, `size` clamped to the
// sides a picture may have; a null picture when the file cannot be read or is no point
// file.
QImage DrawPointFile(const QString& path, int size);
