#include "application.h"
#include "signalbridge.h"
#include "tmainform.h"

int main(int argc, char *argv[])
{
    // First of all: connecting to the display takes a while, and a signal meanwhile must close the
    // window once the loop runs, not end the program by the default action.
    SignalBridge::catchEarly();
    Application app(argc, argv);
    SignalBridge bridge;
    TMainForm MainForm;
    app.endWith(MainForm, bridge);
    MainForm.show();
    return app.exec();
}
