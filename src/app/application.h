#pragma once

#include <QApplication>

// The application object: an exception that escapes an event handler is shown
// in the error box and the program carries on; Qt never sees it.
class Application : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};
