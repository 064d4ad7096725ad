#pragma once

class TMainForm;

// What the end of the desktop session does to the window: the session manager's request to
// save its data. One file a platform (sessionend_unix.cpp, sessionend_win.cpp).
namespace sessionend {

// From now on the session manager's request to save reaches form.
void connectTo(TMainForm &form);

}  // namespace sessionend
