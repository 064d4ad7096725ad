#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) into
// a Qt signal on the thread of the event loop. The handler only writes a byte
// to a pipe whose other end the event loop watches, so nothing unsafe runs
// inside it. A signal ignored when the bridge is made (as under nohup) stays
// ignored. One bridge at a time; it puts the earlier handlers back when it goes.
class SignalBridge : public QObject
{
    Q_OBJECT

public:
    explicit SignalBridge(QObject *parent = nullptr);
    ~SignalBridge() override;

    // Whether the handlers are in place (not on platforms without these signals).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    // One or more of the signals arrived since the last time.
    void endRequested();

private:
    void drain();

    int m_readFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
