// No X startup notification on this system.
#include "startupnotice.h"

namespace startupnotice {

void complete(QWidget &, const QByteArray &) {}

}  // namespace startupnotice
