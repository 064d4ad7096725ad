#include "typing.h"

#include <QApplication>
#include <QTest>

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

namespace {

QWidget *keyboardTarget(QWidget *widget)
{
    QWidget *popup = QApplication::activePopupWidget();
    return popup ? popup : widget;
}

}  // namespace

void typeAtKeyboard(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, keyboardTarget(widget), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void pressAtKeyboard(QWidget *widget, int key)
{
    QTest::keyClick(keyboardTarget(widget), Qt::Key(key));
}
