#include "application.h"
#include "errorbox.h"
#include "handover.h"
#include "settings.h"
#include "signalbridge.h"
#include "singleinstance.h"
#include "tmainform.h"

#include <exception>

int main(int argc, char *argv[])
{
    if (handover::asksToQuit(argc, argv))
        return handover::quitRunning(argc, argv);
    // First of all: connecting to the display takes a while, and a signal meanwhile must close the
    // window once the loop runs, not end the program by the default action.
    SignalBridge::catchEarly();
    const QByteArray token = handover::launcherToken();
    Application app(argc, argv);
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
        return app.exec();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        errorbox::guarded([&error] { errorbox::show(errorbox::describe(error)); });
        return 1;
    }
}
