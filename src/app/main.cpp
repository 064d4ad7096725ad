#include "application.h"
#include "signalbridge.h"
#include "tmainform.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // Before the window: a signal during the start closes it as soon as the loop runs.
    SignalBridge bridge;
    TMainForm MainForm;
    app.endWith(MainForm, bridge);
    MainForm.show();
    return app.exec();
}
