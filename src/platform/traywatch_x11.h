#pragma once

#include "trayhost.h"

// The XEmbed tray of the X screen Qt opened, followed through XFixes; none without an X
// connection (a Wayland session) or without the extension.
std::unique_ptr<TrayHost> findXEmbedHost(TrayHost::OwnerChanged ownerChanged);
