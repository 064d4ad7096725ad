#include "application.h"
#include "errorbox.h"
#include "handover.h"
#include "settings.h"
#include "memoryguard.h"
#include "signalbridge.h"
#include "singleinstance.h"
#include "tmainform.h"
#include "workarea.h"

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    if (handover::asksToQuit(argc, argv))
        return handover::quitRunning(argc, argv);
    // First of all: connecting to the display takes a while, and a signal meanwhile must close the
    // window once the loop runs, not end the program by the default action.
    SignalBridge::catchEarly();
    // Short of memory the start ends with a word and status 1, never hangs or aborts.
    memoryguard::install();
    SignalBridge::endOnFault(true);
    const QByteArray token = handover::launcherToken();
    // The scale is Qt's to read once, as the application starts: a work area too small for the
    // window at the system's scale is known before.
    workarea::fitBeforeStart(TMainForm::kClientSize);
    Application app(argc, argv);
    workarea::forgetStartScale();
    // A copy of this settings file runs already: it shows its window, this start ends.
    SingleInstance instance(settings::optionsPath());
    if (!instance.claim() && instance.askToShow(token))
        return 0;
    SignalBridge bridge;
    // Building the window runs outside any handler: an error there (out of memory) escaping
    // main() would abort the program.
    try {
        TMainForm MainForm;
        app.endWith(MainForm, bridge);
        handover::serve(instance, MainForm);
        MainForm.show();
        memoryguard::untilPainted(MainForm, [] { SignalBridge::endOnFault(false); });
        return app.exec();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // No window is left to close: a request to end while the box waits ends the program.
        QObject::connect(&bridge, &SignalBridge::endRequested, &app, [] { QCoreApplication::exit(1); });
        errorbox::guarded([&error] {
            const QString text = errorbox::describe(error);
            std::fprintf(stderr, "%s: %s\n", qPrintable(errorbox::kTitle), qPrintable(text));
            errorbox::show(text);
        });
        return 1;
    }
}
