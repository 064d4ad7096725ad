#pragma once

#include <QPalette>

// The main window's own colours: a complete light palette, so the window looks the same under
// every desktop colour scheme. Only the window and its controls take it; menus and message boxes
// are windows of their own and keep the desktop's.
const QPalette &windowPalette();

class QWidget;

// Gives window and each of its controls with no colours of their own that same palette object. A
// control only inherits a copy, and the style caches what it draws by the palette's key: copies
// made afresh for each opening of a window would fill the cache with entries never used again.
void shareWindowPalette(QWidget *window);

// Gives a menu the window's highlight, white text on it, and keeps the desktop's other colours: the
// current item then reads at 4.5:1 at least under a light and a dark scheme alike.
void shareHighlight(QWidget *menu);
