#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;
class TrayWatch;

// The notification-area icon of the main window, with its menu.
//
// With MinimizeToTray on, minimizing hides the window to the icon, but only
// while a tray is there to show it: with none the window minimizes normally,
// so it can never be lost. When the tray goes away while the window hides in
// it, the window comes back.
class CoolTrayIcon : public QObject
{
    Q_OBJECT

public:
    CoolTrayIcon(QWidget *window, QMenu *menu);
    ~CoolTrayIcon() override;

    bool MinimizeToTray = true;

    // Whether a tray is there now; tests replace the probe.
    bool trayAvailable() const;
    static void setAvailabilityProbe(std::function<bool()> probe);

    // Makes the window visible in its normal state and brings it to the front.
    void showMainForm();
    // Hides the window and its taskbar button, leaving only the icon.
    void hideMainForm();

    QSystemTrayIcon *icon() const { return m_icon; }
    TrayWatch *trayWatch() const { return m_watch; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void trayGone();

    QWidget *m_window;
    QSystemTrayIcon *m_icon;
    TrayWatch *m_watch;
    bool m_hiddenInTray = false;
};
