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

    // Why this copy cannot be guarded (no place for the name this user may keep private, say):
    // empty when it can. Without the guard claim() always succeeds and askToQuit() cannot tell.
    QString unguarded() const;

    // Becomes the running copy when no other is: true. Never waits when it succeeds, so a
    // first start is as fast as ever. False while another copy holds the name.
    bool claim();
    // For a start that opens its window although the name was taken (the running copy never
    // answered): claims the name as soon as it is free, and answers later starts from then on.
    // Meanwhile askToQuit() of another start knows that this copy is waiting for the name.
    void claimWhenFree();
    // Whether this copy holds the name (and listens for the requests below).
    bool claimed() const;
    // Keeps the name past this object, until the process has ended: a copy that ends lets it go
    // only once nothing of it is left to tear down, so `--quit` never comes back before.
    void holdUntilExit();

    // Asks the running copy to show its window and bring it to the front; token is the
    // launcher's activation token, if any, for the desktop to let it come forward. True when
    // the running copy took the request.
    bool askToShow(const QByteArray &token);
    enum class QuitResult {
        NoneRuns,    // the copy has ended, or none ran
        StillRuns,   // a copy still runs after the time given
        CannotTell,  // there is no guard to ask (see unguarded())
    };
    // Asks the running copy to end as "Выход" does and waits up to timeoutMs for it to have
    // ended; a copy that takes the name meanwhile (one waiting for it) is asked in turn.
    QuitResult askToQuit(int timeoutMs);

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
