#pragma once

#include <QIcon>
#include <QPixmap>

namespace pictures {

// The program's icon at every size it is drawn in, so each screen and tray gets a sharp one.
QIcon programIcon();
// The banner for a screen of this device pixel ratio: the 2x picture where it is sharper.
QPixmap banner(qreal devicePixelRatio);

}  // namespace pictures
