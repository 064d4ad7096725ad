#include "traywatch.h"

#include <QSystemTrayIcon>

// Windows has one tray, the taskbar's notification area. When Explorer restarts it
// broadcasts "TaskbarCreated", on which Qt adds the icon again by itself; there is no
// host to follow, so the watch never reports one going.
TrayWatch::TrayWatch(QObject *parent) : QObject(parent) {}

TrayWatch::~TrayWatch() = default;

bool TrayWatch::available() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayWatch::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}
