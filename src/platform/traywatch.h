#pragma once

#include "traykind.h"

#include <QObject>

#include <memory>

class TrayHost;

// Watches the tray host the icon docks into, so that a window hidden in the
// tray is not lost when the host goes away.
//
// Qt picks one kind of tray when the icon is created: a StatusNotifier tray
// when its watcher is on the session bus, else the XEmbed tray of the X
// screen. The host of the first is the owner of the watcher's bus name, of
// the second the owner of the _NET_SYSTEM_TRAY_S<screen> selection. Both are
// followed by their own events, never by polling. How a platform follows its
// host is its own file's business (traywatch_<system>.cpp).
class TrayWatch : public QObject
{
    Q_OBJECT

public:
    using Kind = TrayKind;

    explicit TrayWatch(QObject *parent = nullptr);
    ~TrayWatch() override;

    Kind kind() const;
    // Whether a tray of the kind in use is there now; asks each time.
    bool available() const;

signals:
    // The tray host went away; the icon has nowhere to show.
    void gone();
    // A tray host came (back); Qt docks the icon into it by itself.
    void came();

private:
    void ownerChanged(bool present);

    std::unique_ptr<TrayHost> m_host;
    bool m_present = false;
};
