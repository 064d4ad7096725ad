#include "pictures.h"

#include "iconfiles.h"

namespace pictures {

QIcon programIcon()
{
    QIcon icon;
    // Qt 6.4 reads and decodes each file here, as it is added, not when its size is first drawn:
    // the icon is built once, in the window's constructor.
    for (const IconFile &file : kIconFiles)
        icon.addFile(QString::fromLatin1(file.resource), QSize(file.size, file.size));
    return icon;
}

QPixmap banner(qreal devicePixelRatio)
{
    // An icon finds "banner@2x.jpg" beside the file and picks by the ratio.
    const QIcon picture(QStringLiteral(":/assets/banner.jpg"));
    return picture.pixmap(QSize(500, 158), devicePixelRatio);
}

}  // namespace pictures
