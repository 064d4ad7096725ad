/*
 * Clicks the focused button on a Return or Enter press, by filtering the button's own key events.
 */
#include "returnpress.h"

#include <QKeyEvent>
#include <QPushButton>

ReturnPress::ReturnPress(QPushButton *button) : QObject(button)
{
    button->installEventFilter(this);
}

bool ReturnPress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keypad Enter carries the keypad modifier, so that modifier alone is allowed.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    // A held key presses once: each press of its own is meant.
    auto *button = static_cast<QPushButton *>(watched);
    if (!key->isAutoRepeat() && button->isEnabled())
        button->click();
    // Eaten even when repeated or disabled, so the button never sees it.
    return true;
}
