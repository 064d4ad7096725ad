#include "handover.h"

#include "errorbox.h"
#include "settings.h"
#include "singleinstance.h"
#include "startupnotice.h"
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
    // Where no copy ever ran, the installed copy's folder is not made now either.
    SingleInstance instance(settings::optionsPath(false));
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
    const bool wayland = windowsystem::onWayland();
    // On X before the window maps again and asks for the focus, so the start's time counts.
    if (!wayland)
        startupnotice::complete(form, token);
    form.N2Click();
    if (!wayland || token.isEmpty())
        return;
    // A Wayland compositor gives the focus only for a token from the launcher; Qt's plugin hands
    // over the one in the environment when the window asks to be activated.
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
