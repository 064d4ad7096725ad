/*
 * Gets the platform's tray host and turns its owner callbacks into came() and gone(), each raised
 * only when presence differs from the last state.
 */
#include "traywatch.h"

#include "trayhost.h"

#include <QSystemTrayIcon>

TrayWatch::TrayWatch(QObject *parent)
    : QObject(parent),
      m_host(findTrayHost([this](bool present) { ownerChanged(present); }))
{
    m_present = m_host && m_host->presentAtStart();
}

TrayWatch::~TrayWatch() = default;

TrayWatch::Kind TrayWatch::kind() const
{
    return m_host ? m_host->kind() : Kind::None;
}

bool TrayWatch::available() const
{
    // Without a host, Qt's own answer stands.
    return m_host ? m_host->available() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayWatch::ownerChanged(bool present)
{
    if (present == m_present)
        return;
    m_present = present;
    if (present)
        emit came();
    else
        emit gone();
}
