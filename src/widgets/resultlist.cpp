#include "resultlist.h"

#include "routeinfo.h"
#include "search.h"

#include <QAccessible>
#include <QKeyEvent>

namespace {

class RouteItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;

    QVariant data(int role) const override
    {
        // Looked up when asked: a Find that nobody listens to costs no lookups.
        if (role == Qt::AccessibleDescriptionRole) {
            if (const auto terminals = routeinfo::lookup(text()))
                return *terminals;
            return {};
        }
        return QListWidgetItem::data(role);
    }
};

}  // namespace

ResultList::ResultList(QWidget *parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    // Assistive technology selects a row without moving the current one, which is the route
    // the window shows: the current row follows the selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ResultList::followSelection);
}

void ResultList::followSelection()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.size() != 1)
        return;
    if (selected.first() != currentIndex()) {
        selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
    } else if (hasFocus()) {
        // Chosen where it stood (Space, or an arrow on the row the focus lit): Qt reports no
        // move then, and a screen reader would not read the route just chosen.
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(selected.first().row());
        QAccessible::updateAccessibility(&event);
    }
}

void ResultList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    // On taking the focus the list lights its first row without choosing it; moving on
    // from there would pass over the route the rider has just heard.
    if (arrow && !(event->modifiers() & ~Qt::KeypadModifier) && current.isValid()
        && !selectionModel()->hasSelection()) {
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ResultList::addCode(const QString &code)
{
    // First row whose code sorts after the new one: equal codes stay in arrival order.
    int row = count();
    while (row > 0 && search::routeCodeLess(code, item(row - 1)->text()))
        --row;
    auto *entry = new RouteItem(code);
    entry->setSizeHint(QSize(0, 15));
    insertItem(row, entry);
}

QStringList ResultList::codes() const
{
    QStringList all;
    for (int i = 0; i < count(); ++i)
        all.append(item(i)->text());
    return all;
}
