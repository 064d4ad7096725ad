#include "accessibleevents.h"

namespace accessibleevents {

// Left as Qt sends them: the Windows bridge reads these state events its own way, and no screen
// reader has been heard there.
void quietRepeatedActivation(QWidget &) {}

}  // namespace accessibleevents
