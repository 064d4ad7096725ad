#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) into
// a Qt signal on the thread of the event loop. The handler only writes a byte
// to a pipe whose other end the event loop watches, so nothing unsafe runs
// inside it. A signal ignored when catching starts (as under nohup) stays
// ignored. One bridge at a time; it puts the earlier handlers back when it goes.
// The code of each system is in its own file: signalbridge_posix.cpp, signalbridge_win.cpp.
class SignalBridge : public QObject
{
    Q_OBJECT

public:
    // Catches the signals from now on, before there is an event loop or a bridge (the first thing
    // the program does, so that a signal during the start does not end it by the default action);
    // what arrives is reported by the bridge made later. Harmless when already catching.
    static void catchEarly();

    explicit SignalBridge(QObject *parent = nullptr);
    ~SignalBridge() override;

    // Whether the handlers are in place (not on platforms without these signals).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    // One or more of the signals arrived since the last time.
    void endRequested();

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};
