/*
 * Supplies accessibility interfaces for LinkLabel and SizedLabel through a factory installed once
 * per process. A link label reports the Link role and any other label StaticText. The name is the
 * accessible name or else the label's text, the buddy is added as a Labelled relation, and only an
 * enabled link label offers a press action, which is forwarded to the label.
 */
#include "labelaccessible.h"

#include "linklabel.h"

namespace {

QAccessibleInterface *labelFactory(const QString &className, QObject *object)
{
    // Asked for each class of the object, most derived first.
    if ((className == u"LinkLabel" || className == u"SizedLabel") && object && object->isWidgetType())
        return new LabelAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

}  // namespace

LabelAccessible::LabelAccessible(QWidget *label)
    : QAccessibleWidget(label, qobject_cast<LinkLabel *>(label) ? QAccessible::Link : QAccessible::StaticText)
{
}

void LabelAccessible::install()
{
    // The static initialiser makes the factory install happen only on the first call.
    static const bool installed = (QAccessible::installFactory(labelFactory), true);
    Q_UNUSED(installed);
}

QString LabelAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    // An accessible name that was set wins; otherwise the label's own text, empty for an empty
    // label.
    if (!widget()->accessibleName().isEmpty())
        return widget()->accessibleName();
    return static_cast<const QLabel *>(widget())->text();
}

QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
LabelAccessible::relations(QAccessible::Relation match) const
{
    auto rels = QAccessibleWidget::relations(match);
    // Only when the caller asks for Labelled. With no buddy, the query returns null and nothing is
    // added.
    if (match & QAccessible::Labelled) {
        // The box a label names, so a screen reader can go from one to the other.
        if (QAccessibleInterface *buddy =
                QAccessible::queryAccessibleInterface(static_cast<const QLabel *>(widget())->buddy()))
            rels.append({buddy, QAccessible::Labelled});
    }
    return rels;
}

QStringList LabelAccessible::actionNames() const
{
    // A disabled link label lists only the base actions, so nothing offers to press it.
    if (role() == QAccessible::Link && widget()->isEnabled())
        return {pressAction()};
    return QAccessibleWidget::actionNames();
}

void LabelAccessible::doAction(const QString &actionName)
{
    // The same checks as in actionNames(), since a client may send an action name it was never
    // offered.
    if (actionName == pressAction() && role() == QAccessible::Link && widget()->isEnabled()) {
        static_cast<LinkLabel *>(widget())->pressAction();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
