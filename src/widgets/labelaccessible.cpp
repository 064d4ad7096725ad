#include "labelaccessible.h"

#include <QLabel>

LabelAccessible::LabelAccessible(QWidget *label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

QString LabelAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    if (!widget()->accessibleName().isEmpty())
        return widget()->accessibleName();
    return static_cast<const QLabel *>(widget())->text();
}

QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
LabelAccessible::relations(QAccessible::Relation match) const
{
    auto rels = QAccessibleWidget::relations(match);
    if (match & QAccessible::Labelled) {
        // The box a label names, so a screen reader can go from one to the other.
        if (QAccessibleInterface *buddy = QAccessible::queryAccessibleInterface(
                static_cast<const QLabel *>(widget())->buddy()))
            rels.append({buddy, QAccessible::Labelled});
    }
    if (match & QAccessible::Controller) {
        // A screen reader reads a window's texts that relate to nothing as the window comes up.
        const auto shownBy = widget()->property("shownBy").value<QWidget *>();
        if (QAccessibleInterface *control = QAccessible::queryAccessibleInterface(shownBy))
            rels.append({control, QAccessible::Controller});
    }
    return rels;
}
