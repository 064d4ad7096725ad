#pragma once

#include <QAccessible>
#include <QWidget>

// Makes assistive technology read every widget of class Widget through Reading, made with
// role, from now on; repeated calls do nothing. Qt asks for each class of a widget, most
// derived first, so a class made from Widget may have a reading of its own.
template <typename Widget, typename Reading, QAccessible::Role role>
void installReading()
{
    static const bool installed =
        (QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
             if (className == QLatin1String(Widget::staticMetaObject.className()) && object && object->isWidgetType())
                 return new Reading(static_cast<QWidget *>(object), role);
             return nullptr;
         }),
         true);
    Q_UNUSED(installed);
}
