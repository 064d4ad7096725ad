#include "pictures.h"

namespace pictures {

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = size == 32 ? QStringLiteral(":/assets/icon.png")
                                        : QStringLiteral(":/assets/icon-%1.png").arg(size);
        // With its size given, no file is read until a picture of that size is wanted.
        icon.addFile(file, QSize(size, size));
    }
    return icon;
}

QPixmap banner(qreal devicePixelRatio)
{
    // An icon finds "banner@2x.jpg" beside the file and picks by the ratio.
    const QIcon picture(QStringLiteral(":/assets/banner.jpg"));
    return picture.pixmap(QSize(500, 158), devicePixelRatio);
}

}  // namespace pictures
