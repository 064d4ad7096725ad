// A Windows session always has its desktop to show the window on.
#include "display.h"

namespace display {

QString missing()
{
    return {};
}

}  // namespace display
