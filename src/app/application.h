#pragma once

#include <QApplication>

// The application object: name, version and desktop entry set once; an exception
// that escapes an event handler is shown in the error box and the program carries
// on, Qt never sees it.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
