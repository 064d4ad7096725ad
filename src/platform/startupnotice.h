#pragma once

#include <QByteArray>

class QWidget;

// The X startup notification of a later start that handed over to this copy: the launcher's
// busy feedback for that start ends, and the window carries the start's id, whose time tells the
// window manager that the user asked for it just now. Nothing on other window systems.
// The X11 code is in startupnotice_x11.cpp; startupnotice_win.cpp has nothing to do.
namespace startupnotice {

// Completes the start with startupId (as DESKTOP_STARTUP_ID gave it) on window, which is shown.
// Nothing unless the program runs on X.
void complete(QWidget &window, const QByteArray &startupId);

}  // namespace startupnotice
