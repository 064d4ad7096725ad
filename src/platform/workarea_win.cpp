#include "workarea_p.h"

#include <windows.h>

namespace workarea {

// The program's manifest declares it aware of every monitor's DPI, so from the start the system
// answers in screen pixels at the primary monitor's DPI, as Qt will draw.
std::optional<SystemScreen> systemScreen()
{
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        return std::nullopt;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return std::nullopt;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The frame of a window with a title bar and a sizing border: a fixed window's is no larger.
    RECT frame{0, 0, 0, 0};
    if (!AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0))
        return std::nullopt;
    return SystemScreen{QRect(area.left, area.top, area.right - area.left, area.bottom - area.top), dpi / 96.0,
                        QMargins(-frame.left, -frame.top, frame.right, frame.bottom)};
}

}  // namespace workarea
