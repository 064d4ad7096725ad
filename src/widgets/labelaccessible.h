#pragma once

#include <QAccessibleWidget>

// How assistive technology reads the window's own labels (SizedLabel and the classes made
// from it). A label is read by its text and an empty one as empty: Qt's own reading names an
// empty label after the frame it sits in. A label that shows what a control has chosen (its
// shownBy property) says that control controls it.
class LabelAccessible : public QAccessibleWidget
{
public:
    LabelAccessible(QWidget *label, QAccessible::Role role);

    QString text(QAccessible::Text t) const override;
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
};
