#pragma once

#include <QString>

// Whether the program has a display to show its window on, asked before the toolkit starts: the
// toolkit would otherwise end the program with words of its own that name another cause.
// display_unix.cpp looks for an X or Wayland display that answers; on Windows there always is one.
namespace display {

// Why no window can be shown, empty when one can. A platform chosen in QT_QPA_PLATFORM other
// than X or Wayland (offscreen, say) needs no display.
QString missing();

}  // namespace display
