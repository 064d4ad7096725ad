#pragma once

#include <QApplication>

class SignalBridge;
class TMainForm;

// The application object: name, version and desktop entry set once; an exception
// that escapes an event handler is shown in the error box and the program carries
// on, Qt never sees it.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Ends the program once form has closed, and closes form as "Выход" does on every
    // request to end from outside: a signal through bridge, or the event loop ending
    // otherwise. A signal while form is already closing ends the program at once, with
    // status 1 when the settings were not written. The session manager's request to
    // save writes the settings at once (sessionend.h).
    void endWith(TMainForm &form, SignalBridge &bridge);
};
