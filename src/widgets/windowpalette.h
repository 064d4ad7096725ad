#pragma once

#include <QPalette>

// The main window's own colours: a complete light palette, so the window looks the same under
// every desktop colour scheme. Only the window and its controls take it; menus and message boxes
// are windows of their own and keep the desktop's.
QPalette windowPalette();
