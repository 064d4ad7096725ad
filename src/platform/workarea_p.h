#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

namespace workarea {

// The primary screen before Qt is started, as the system measures it.
struct SystemScreen {
    QRect available;  // the work area, in screen pixels
    qreal scale;      // the scale Qt will draw at: the system's DPI over 96
    QMargins frame;   // a window's frame and title bar, in screen pixels
};

// The primary screen, where the system can say before Qt starts; nothing where Qt's own scale rules
// (the desktop's setting, the user's QT_SCALE_FACTOR) are the ones to follow.
std::optional<SystemScreen> systemScreen();

}  // namespace workarea
