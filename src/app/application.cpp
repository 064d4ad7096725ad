#include "application.h"

#include "config.h"
#include "controlstyle.h"
#include "errorbox.h"
#include "qttranslation.h"
#include "sessionend.h"
#include "signalbridge.h"
#include "tmainform.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(errorbox::kTitle);
    setApplicationVersion(QStringLiteral(ZELTA_VERSION));
    // Lets desktops match the window to its desktop entry and icon.
    setDesktopFileName(QStringLiteral(ZELTA_DESKTOP_FILE_NAME));
    // The window may hide in the tray: a message box closed meanwhile must not end the program.
    setQuitOnLastWindowClosed(false);
    qttranslation::install(*this);
    setStyle(new ControlStyle);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    errorbox::guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Application::endWith(TMainForm &form, SignalBridge &bridge)
{
    connect(&form, &TMainForm::finished, this, &QApplication::quit, Qt::QueuedConnection);
    // Closing twice is harmless: the window writes its settings only the first time.
    const auto close = [&form] { form.Button3Click(); };
    connect(&bridge, &SignalBridge::endRequested, &form, [&form] {
        // A signal while the program is already ending, held up by the error box of a failed
        // write (a logout insisting): end at once, every loop and box with it; the status says
        // whether the settings were written.
        if (form.isClosing())
            QCoreApplication::exit(form.settingsWritten() ? 0 : 1);
        else
            form.Button3Click();
    });
    connect(this, &QCoreApplication::aboutToQuit, &form, close);
    sessionend::connectTo(form);
}
