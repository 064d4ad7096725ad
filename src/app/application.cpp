#include "application.h"

#include "errorbox.h"

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    errorbox::guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
