#include "handover.h"

#include "errorbox.h"
#include "settings.h"
#include "singleinstance.h"
#include "startupnotice.h"
#include "tmainform.h"
#include "windowsystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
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
    switch (instance.askToQuit(kQuitWaitMs)) {
    case SingleInstance::QuitResult::NoneRuns:
        return kNoneRuns;
    case SingleInstance::QuitResult::StillRuns:
        return kStillRuns;
    case SingleInstance::QuitResult::CannotTell:
        break;
    }
    std::fprintf(stderr, "%s: cannot tell whether a copy runs: %s\n", qPrintable(errorbox::kTitle),
                 qPrintable(instance.unguarded()));
    return kCannotTell;
}

bool handedOver(SingleInstance &instance, const QByteArray &token)
{
    if (!instance.claim()) {
        if (instance.askToShow(token))
            return true;
        // The copy holding the name never answered (it hangs, or ended meanwhile): a window
        // rather than none, and the name as soon as it is free.
        instance.claimWhenFree();
    }
    if (const QString why = instance.unguarded(); !why.isEmpty())
        std::fprintf(stderr, "%s: runs without the one-copy guard: %s\n", qPrintable(errorbox::kTitle),
                     qPrintable(why));
    return false;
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
    // A box waiting for an answer (the settings could not be written at «Выход») comes to the
    // front: a window it blocks would be of no use, and a closing one is never shown again.
    QWidget *box = QApplication::activeModalWidget();
    QWidget &front = box ? *box : form;
    // On X before the window maps again and asks for the focus, so the start's time counts.
    if (!wayland)
        startupnotice::complete(front, token);
    if (!form.isClosing())
        form.N2Click();
    if (box) {
        box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
        box->show();
        box->raise();
        if (!wayland)
            box->activateWindow();
    }
    if (!wayland || token.isEmpty())
        return;
    // A Wayland compositor gives the focus only for a token from the launcher; Qt's plugin hands
    // over the one in the environment when the window asks to be activated.
    qputenv("XDG_ACTIVATION_TOKEN", token);
    if (QWindow *window = front.windowHandle())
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
