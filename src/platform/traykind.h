#pragma once

// The kinds of tray Qt docks an icon into: none, a StatusNotifier tray on the session bus,
// the X screen's XEmbed tray.
enum class TrayKind { None, StatusNotifier, XEmbed };
