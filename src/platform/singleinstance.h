#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// One running copy per settings file and user. The first start claims the name derived from the
// settings file's absolute path and the user; a later start of the same copy finds it taken and
// hands over to the running copy instead of opening a second window. A copy that ends, or
// crashes, lets the name go with the process. The shared rules are in singleinstance.cpp, the
// system's calls in singleinstance_unix.cpp (a local socket beside a lock) and
// singleinstance_win.cpp (a named mutex and a message-only window).
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The name every copy of the settings file at settingsPath, run by this user, shares.
    static QString nameFor(const QString &settingsPath);

    explicit SingleInstance(const QString &settingsPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    const QString &name() const { return m_name; }

    // Becomes the running copy when no other is: true. Never waits when it succeeds, so a
    // first start is as fast as ever. False while another copy holds the name.
    bool claim();
    // Whether this copy holds the name (and listens for the requests below).
    bool claimed() const;

    // Asks the running copy to show its window and bring it to the front; token is the
    // launcher's activation token, if any, for the desktop to let it come forward. True when
    // the running copy took the request.
    bool askToShow(const QByteArray &token);
    // Asks the running copy to end as "Выход" does and waits up to timeoutMs for it to have
    // ended. True when no copy runs any more (also when none ran).
    bool askToQuit(int timeoutMs);

signals:
    // A later start asked this copy to show its window.
    void showRequested(const QByteArray &token);
    // `--quit` asked this copy to end.
    void quitRequested();

private:
    struct Private;

    QString m_name;
    std::unique_ptr<Private> d;
};
