#include "workarea_p.h"

namespace workarea {

// Qt follows the desktop's own scale (Xft.dpi, the compositor's), and window managers keep new
// windows in the work area: nothing to decide before Qt starts.
std::optional<SystemScreen> systemScreen()
{
    return std::nullopt;
}

}  // namespace workarea
