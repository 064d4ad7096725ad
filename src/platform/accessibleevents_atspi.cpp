#include "accessibleevents.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace accessibleevents {
namespace {

// The window's own state events come from the focus events of its platform window, which do
// nothing else there but for a focus moved by Tab into an embedded window. The AT-SPI bridge
// tells the window's activation and deactivation from the window's activation events instead.
class ActivationQuiet : public QObject
{
public:
    explicit ActivationQuiet(QWidget &window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window) {
            if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
                follow();
            return false;
        }
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        return reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason;
    }

private:
    // The platform window exists once the window is shown, and is made anew if its native window is.
    void follow()
    {
        QWindow *handle = m_window.windowHandle();
        if (handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (m_handle)
            m_handle->installEventFilter(this);
    }

    QWidget &m_window;
    QPointer<QWindow> m_handle;
};

}  // namespace

void quietRepeatedActivation(QWidget &window)
{
    new ActivationQuiet(window);
}

}  // namespace accessibleevents
