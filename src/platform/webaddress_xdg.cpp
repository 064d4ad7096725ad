#include "webaddress.h"

#include <QDesktopServices>
#include <QUrl>

void openWithSystemBrowser(const QString &address)
{
    // Starts the desktop's opener (xdg-open, the portal) and returns at once.
    QDesktopServices::openUrl(QUrl(address));
}
