// The StatusNotifier tray: its host is the owner of the watcher's name on the session bus.
#include "trayhost.h"
#include "traywatch_x11.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The same test Qt makes when it chooses the tray: a watcher with a host registered.
bool statusNotifierHostThere()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

class StatusNotifierHost : public TrayHost
{
public:
    explicit StatusNotifierHost(const OwnerChanged &ownerChanged)
        : m_watcher(kWatcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange)
    {
        QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged,
                         [ownerChanged](const QString &, const QString &, const QString &newOwner) {
                             ownerChanged(!newOwner.isEmpty());
                         });
    }

    TrayKind kind() const override { return TrayKind::StatusNotifier; }
    bool presentAtStart() const override { return true; }

    bool available() const override
    {
        // Qt would still answer yes from the XEmbed tray of the screen, where the icon is not.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected() && bus.interface()->isServiceRegistered(kWatcherService);
    }

private:
    QDBusServiceWatcher m_watcher;
};

}  // namespace

// Qt's own order on a Unix desktop: the bus first, else the X screen's tray.
std::unique_ptr<TrayHost> findTrayHost(TrayHost::OwnerChanged ownerChanged)
{
    if (statusNotifierHostThere())
        return std::make_unique<StatusNotifierHost>(ownerChanged);
    return findXEmbedHost(std::move(ownerChanged));
}
