#include "application.h"
#include "errorbox.h"
#include "signalbridge.h"
#include "tmainform.h"
#include "workarea.h"

#include <exception>

int main(int argc, char *argv[])
{
    // First of all: connecting to the display takes a while, and a signal meanwhile must close the
    // window once the loop runs, not end the program by the default action.
    SignalBridge::catchEarly();
    // The scale is Qt's to read once, as the application starts: a work area too small for the
    // window at the system's scale is known before.
    workarea::fitBeforeStart(TMainForm::kClientSize);
    Application app(argc, argv);
    workarea::forgetStartScale();
    SignalBridge bridge;
    // Building the window runs outside any handler: an error there (out of memory) escaping
    // main() would abort the program.
    try {
        TMainForm MainForm;
        app.endWith(MainForm, bridge);
        MainForm.show();
        return app.exec();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        errorbox::guarded([&error] { errorbox::show(errorbox::describe(error)); });
        return 1;
    }
}
