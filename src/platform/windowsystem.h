#pragma once

namespace windowsystem {

// Whether the program runs as a native Wayland client, where the compositor alone
// places windows and gives the focus.
bool onWayland();

}  // namespace windowsystem
