#include "handover.h"

#include "errorbox.h"
#include "settings.h"
#include "singleinstance.h"
#include "tmainform.h"
#include "windowsystem.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include <cstring>

namespace handover {

bool asksToQuit(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit") == 0)
            return true;
    }
    return false;
}

int quitRunning(int argc, char **argv)
{
    // No display: an installer may run this where none is, and nothing is shown.
    QCoreApplication core(argc, argv);
    core.setApplicationName(errorbox::kTitle);
    SingleInstance instance(settings::optionsPath());
    return instance.askToQuit(kQuitWaitMs) ? 0 : 1;
}

QByteArray launcherToken()
{
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

namespace {

void bringToFront(TMainForm &form, const QByteArray &token)
{
    form.N2Click();
    // A Wayland compositor gives the focus only for a token from the launcher; Qt's plugin hands
    // over the one in the environment when the window asks to be activated.
    if (!windowsystem::onWayland() || token.isEmpty())
        return;
    qputenv("XDG_ACTIVATION_TOKEN", token);
    if (QWindow *window = form.windowHandle())
        window->requestActivate();
}

}  // namespace

void serve(SingleInstance &instance, TMainForm &form)
{
    QObject::connect(&instance, &SingleInstance::showRequested, &form,
                     [&form](const QByteArray &token) { bringToFront(form, token); });
    QObject::connect(&instance, &SingleInstance::quitRequested, &form, [&form] {
        // Already closing (a box about a failed write may be open): the first close goes on.
        if (!form.isClosing())
            form.Button3Click();
    });
}

}  // namespace handover
