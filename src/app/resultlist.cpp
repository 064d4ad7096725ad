#include "resultlist.h"

#include "search.h"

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
    if (selected.size() == 1 && selected.first() != currentIndex())
        selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
}

void ResultList::addCode(const QString &code)
{
    // First row whose code sorts after the new one: equal codes stay in arrival order.
    int row = count();
    while (row > 0 && search::routeCodeLess(code, item(row - 1)->text()))
        --row;
    auto *entry = new QListWidgetItem(code);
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
