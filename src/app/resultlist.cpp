#include "resultlist.h"

#include "search.h"

ResultList::ResultList(QWidget *parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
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
