#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QDBusServiceWatcher;

// Watches the tray host the icon docks into, so that a window hidden in the
// tray is not lost when the host goes away.
//
// Qt picks one kind of tray when the icon is created: a StatusNotifier tray
// when its watcher is on the session bus, else the XEmbed tray of the X
// screen. The host of the first is the owner of the watcher's bus name, of
// the second the owner of the _NET_SYSTEM_TRAY_S<screen> selection. Both are
// followed by their own events, never by polling.
class TrayWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    enum class Kind { None, StatusNotifier, XEmbed };

    explicit TrayWatch(QObject *parent = nullptr);
    ~TrayWatch() override;

    Kind kind() const { return m_kind; }
    // Whether a tray of the kind in use is there now; asks each time.
    bool available() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // The tray host went away; the icon has nowhere to show.
    void gone();
    // A tray host came (back); Qt docks the icon into it by itself.
    void came();

private:
    static bool statusNotifierHostThere();
    void watchStatusNotifier();
    bool watchXEmbed();
    void ownerChanged(bool present);

    Kind m_kind = Kind::None;
    bool m_present = false;
    QDBusServiceWatcher *m_busWatcher = nullptr;
    quint32 m_trayAtom = 0;
    quint8 m_selectionNotify = 0;  // the XFixes event code, 0 when not watching
};
