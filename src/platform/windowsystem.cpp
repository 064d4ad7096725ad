/*
 * Recognises Wayland by the prefix of Qt's platform plugin name.
 */
#include "windowsystem.h"

#include <QGuiApplication>

namespace windowsystem {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace windowsystem
