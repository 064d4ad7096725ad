#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The notification-area icon of the main window, with its menu.
//
// With MinimizeToTray on, minimizing hides the window to the icon, but only
// while a tray is there to show it: with none the window minimizes normally,
// so it can never be lost.
class CoolTrayIcon : public QObject
{
    Q_OBJECT

public:
    CoolTrayIcon(QWidget *window, QMenu *menu);
    ~CoolTrayIcon() override;

    bool MinimizeToTray = true;

    // Whether a tray is there now; tests replace the probe.
    static bool trayAvailable();
    static void setAvailabilityProbe(std::function<bool()> probe);

    // Makes the window visible in its normal state and brings it to the front.
    void showMainForm();
    // Hides the window and its taskbar button, leaving only the icon.
    void hideMainForm();

    QSystemTrayIcon *icon() const { return m_icon; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QSystemTrayIcon *m_icon;
};
