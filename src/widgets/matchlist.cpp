#include "matchlist.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QWidget>

#include <algorithm>

MatchList::MatchList(QWidget *box) : QObject(box), m_box(box) {}

QString MatchList::noMatchText()
{
    return QStringLiteral("нет такой остановки");
}

// The list is the stock completer's popup, shown unfiltered: a list of list items whose focus is
// the box's, so assistive technology reads it as the box's own list and hears its current entry.
// It takes neither the keyboard nor the mouse, so the box goes on taking keys (it hands the
// list's on) and a click elsewhere, on "Найти" say, does what it always did.
void MatchList::create()
{
    m_rows = new QStandardItemModel(this);
    m_completer = new QCompleter(m_rows, this);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(kMostMatches);
    m_completer->setWrapAround(false);  // Up on the best match stays there, never on no entry
    m_completer->setWidget(m_box);
    QAbstractItemView *list = m_completer->popup();
    // A window of the box's window (so Wayland places it against that one), deleted by the completer.
    list->setParent(m_box->window(), Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    list->setAttribute(Qt::WA_ShowWithoutActivating);
    list->setObjectName(m_box->objectName() + QStringLiteral("Matches"));
    list->setAccessibleName(m_box->accessibleName());
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { take(index.row()); });
    // The completer would keep the box's focus-out from it while the list shows; the box needs it
    // (the edit stops its caret, the list closes).
    m_box->removeEventFilter(m_completer);
}

void MatchList::offer(const QStringList &names, const QList<int> &stops)
{
    if (!m_completer)
        create();
    m_rows->clear();
    m_stops = stops;
    for (const QString &name : names)
        m_rows->appendRow(new QStandardItem(name));
    if (names.isEmpty()) {
        auto *none = new QStandardItem(noMatchText());
        none->setFlags(Qt::NoItemFlags);
        // A message, not a choice that cannot be taken: in the list's own text colour, not greyed out.
        none->setForeground(m_box->window()->palette().color(QPalette::Active, QPalette::Text));
        QFont italic = m_box->font();
        italic.setItalic(true);
        none->setFont(italic);
        m_rows->appendRow(none);
    }
    QAbstractItemView *list = m_completer->popup();
    list->setPalette(m_box->window()->palette());  // the window's own colours, under any scheme
    list->setFont(m_box->font());
    const int frame = 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list);
    QRect under = m_box->rect();
    under.setWidth(std::max(m_box->width(), list->sizeHintForColumn(0) + frame
                                                + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    m_completer->complete(under);
    list->setCurrentIndex(names.isEmpty() ? QModelIndex() : list->model()->index(0, 0));
}

void MatchList::hide()
{
    if (m_completer)
        m_completer->popup()->hide();
}

bool MatchList::isShown() const
{
    return m_completer && m_completer->popup()->isVisible();
}

bool MatchList::handleKey(const QKeyEvent *key)
{
    if (!isShown())
        return false;
    QAbstractItemView *list = m_completer->popup();
    const int row = list->currentIndex().row();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        take(row);  // the row that says no stop matches is not taken: the list stays
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_stops.isEmpty()) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            const int to = std::clamp(row < 0 ? 0 : row + step, 0, int(m_stops.size()) - 1);
            list->setCurrentIndex(list->model()->index(to, 0));
        }
        return true;
    default:
        return false;
    }
}

void MatchList::take(int row)
{
    if (row < 0 || row >= m_stops.size())
        return;
    hide();
    emit taken(m_stops.at(row));
}
