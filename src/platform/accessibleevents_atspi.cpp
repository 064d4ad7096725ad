#include "accessibleevents.h"

#include <QAccessible>

namespace accessibleevents {

void quietRepeatedActivation()
{
    // The AT-SPI bridge tells a window's activation and deactivation from the window's own
    // activation events; the state events Qt sends as the keyboard moves between a window and its
    // menus only repeat or contradict them.
    static const Scope *const quiet = new Scope([](QAccessibleEvent *event) {
        if (event->type() != QAccessible::StateChanged)
            return false;
        QAccessible::State onlyActive;
        onlyActive.active = true;
        const auto *change = static_cast<QAccessibleStateChangeEvent *>(event);
        if (change->changedStates() != onlyActive)
            return false;
        const QAccessibleInterface *window = event->accessibleInterface();
        return window && window->role() == QAccessible::Window;
    });
    Q_UNUSED(quiet);
}

}  // namespace accessibleevents
