#include "application.h"

#include "config.h"
#include "errorbox.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(errorbox::kTitle);
    setApplicationVersion(QStringLiteral(ZELTA_VERSION));
    // Lets desktops match the window to its desktop entry and icon.
    setDesktopFileName(QStringLiteral(ZELTA_DESKTOP_FILE_NAME));
    // The window may hide in the tray: a message box closed meanwhile must not end the program.
    setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    errorbox::guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
