// Windows has no X startup notification: nothing to complete.
#include "startupnotice.h"

namespace startupnotice {

void complete(QWidget &, const QByteArray &) {}

}  // namespace startupnotice
