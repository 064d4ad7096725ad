#include "config.h"
#include "application.h"
#include "errorbox.h"
#include "tmainform.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QApplication::setApplicationName(errorbox::kTitle);
    QApplication::setApplicationVersion(QStringLiteral(ZELTA_VERSION));
    // Lets desktops match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELTA_DESKTOP_FILE_NAME));
    // The window may hide in the tray: a message box closed meanwhile must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TMainForm MainForm;
    QObject::connect(&MainForm, &TMainForm::finished, &app, &QApplication::quit, Qt::QueuedConnection);
    MainForm.show();
    return app.exec();
}
