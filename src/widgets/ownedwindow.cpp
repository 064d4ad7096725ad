#include "ownedwindow.h"

#include "focusmark.h"
#include "ownerfollower.h"
#include "returnpress.h"
#include "windowpalette.h"
#include "windowsystem.h"
#include "workarea.h"

#include <QKeyEvent>
#include <QPushButton>

OwnedWindow::OwnedWindow(QWidget *owner, const QString &name) : QDialog(owner), m_owner(owner)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window's own colours and font, not the desktop's: legible under a dark scheme too.
    setPalette(windowPalette());
    setAutoFillBackground(true);
    if (owner)
        setFont(owner->font());
    new FocusMark(this);
}

QPushButton *OwnedWindow::button(const QString &caption, const char *name, const QString &description)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    if (!description.isEmpty())
        b->setAccessibleDescription(description);
    b->setAutoDefault(false);
    new ReturnPress(b);
    return b;
}

void OwnedWindow::ready()
{
    shareWindowPalette(this);
    if (!m_owner)
        return;
    new OwnerFollower(this, m_owner);  // hidden to the tray with the main window, and back with it
    // On Wayland the compositor places windows; a client cannot.
    if (windowsystem::onWayland())
        return;
    adjustSize();
    workarea::placeBeside(this, m_owner);
}

void OwnedWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
