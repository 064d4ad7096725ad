#pragma once

#include <QAccessibleWidget>

// How assistive technology reads the window's own labels (SizedLabel, LinkLabel).
// A label is read by its text and an empty one as empty: Qt's own reading names an
// empty label after the frame it sits in. A link label is a link whose press action
// clicks it.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(QWidget *label);

    // Makes every label of those classes read so from now on; repeated calls do nothing.
    static void install();

    QString text(QAccessible::Text t) const override;
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};
