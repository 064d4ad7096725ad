#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) into
// a Qt signal on the thread of the event loop. The handler only writes a byte
// to a pipe whose other end the event loop watches, so nothing unsafe runs
// inside it. A signal ignored when catching starts (as under nohup) stays
// ignored. One bridge at a time; it puts the earlier handlers back when it goes. A request
// the event loop does not take within a few seconds (a start stuck short of memory) ends the
// program at once, with status 1.
// The code of each system is in its own file: signalbridge_posix.cpp, signalbridge_win.cpp.
class SignalBridge : public QObject
{
    Q_OBJECT

public:
    // Catches the signals from now on, before there is an event loop or a bridge (the first thing
    // the program does, so that a signal during the start does not end it by the default action);
    // what arrives is reported by the bridge made later. Harmless when already catching.
    static void catchEarly();
    // While on, a fault of the program's own (SIGSEGV, SIGBUS, SIGABRT) ends it with a line on standard
    // error and status 1 instead of a crash: during the start, where a library that could not get
    // memory is the likely cause. Off puts the default actions back.
    static void endOnFault(bool on);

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
