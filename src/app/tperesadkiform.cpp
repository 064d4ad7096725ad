#include "tperesadkiform.h"

#include "columnrows.h"
#include "config.h"
#include "linklabel.h"
#include "routeinfo.h"
#include "routestops.h"
#include "sizedlabel.h"
#include "troutform.h"
#include "webaddress.h"
#include "wording.h"

#include <QAccessible>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// "8 вариантов в 1 строке": journeys and the rows they sit in.
QString inRows(const QList<peresadki::Row> &rows)
{
    return wording::counted(peresadki::journeyCount(rows), wording::Noun::Variant) + u' '
           + wording::counted(int(rows.size()), wording::Noun::InRows);
}

// Rows the list shows at most before it scrolls, and at least when the screen is short.
constexpr int kShownRows = 10;
constexpr int kLeastShownRows = 3;
// What a window's frame and title take of the screen beyond its contents, at the most.
// Around a leg's lines: room for the focus mark of the links at the edges of their area.
constexpr int kLineMargin = 2;
constexpr int kFrameWidth = 24;
constexpr int kFrameHeight = 64;

// A leg's routes, choice after choice.
QStringList routesOf(const QList<QStringList> &leg)
{
    QStringList codes;
    for (const QStringList &choice : leg)
        codes += choice;
    return codes;
}

// Routes of a leg shown before its list scrolls.
constexpr int kShownRoutes = 5;

QString quotedList(const QList<int> &stops, const QStringList &names)
{
    QStringList quoted;
    for (const int s : stops)
        quoted.append(u'«' + names.value(s) + u'»');
    return quoted.join(QStringLiteral(", "));
}

const QString kOpenPage = QStringLiteral("Открыть страницу на сайте");

// A row tells assistive technology each of its routes with the route's terminals, what choosing
// the row shows below the list: heard as the row becomes current, without reading on.
class JourneyItem : public QListWidgetItem
{
public:
    JourneyItem(const peresadki::Row &row, const QStringList &names, QListWidget *list)
        : QListWidgetItem(peresadki::describe(row, names), list),
          m_codes(peresadki::codesOf(row))
    {
        setData(ColumnRows::kPartsRole, peresadki::columnsOf(row, names));
    }

    QVariant data(int role) const override
    {
        if (role != Qt::AccessibleDescriptionRole)
            return QListWidgetItem::data(role);
        // Looked up when asked, as the result list's rows do.
        QStringList legs;
        for (const QString &code : m_codes) {
            const auto terminals = routeinfo::lookup(code);
            legs.append(terminals ? code + QStringLiteral(": ") + *terminals : code);
        }
        return legs.join(QStringLiteral("; "));
    }

private:
    QStringList m_codes;
};

}  // namespace

TPeresadkiForm::TPeresadkiForm(const peresadki::Rows &found, const QStringList &names, int from, int to, QWidget *owner,
                               const stops::Table *table)
    : OwnedWindow(owner, QStringLiteral("PeresadkiForm")),
      m_found(found),
      m_names(names),
      m_table(table)
{
    setWindowTitle(title(names.value(from), names.value(to)));
    m_from = names.value(from);
    m_to = names.value(to);
    createControls();
    showSelected();
    ready();
}

QString TPeresadkiForm::title(const QString &from, const QString &to)
{
    return QStringLiteral("С пересадкой: ") + from + QStringLiteral(" → ") + to;
}

QString TPeresadkiForm::summary(const peresadki::Rows &found)
{
    const QString total = inRows(found.list + found.more) + u'.';
    switch (found.outcome) {
    case peresadki::Outcome::OneChange:
        return QStringLiteral("Прямых маршрутов нет. С одной пересадкой: ") + total;
    case peresadki::Outcome::TwoChanges:
        return QStringLiteral("Прямых маршрутов нет, с одной пересадкой тоже не доехать. С двумя пересадками: ")
               + total;
    case peresadki::Outcome::Unjoinable:
        return QStringLiteral("Между этими остановками нет пути даже с двумя пересадками.");
    case peresadki::Outcome::Direct:
        return QStringLiteral("Эти остановки соединяет прямой маршрут: пересадка не нужна.");
    case peresadki::Outcome::NoStop:
        break;
    }
    return QStringLiteral("Через эту остановку не проходит ни один маршрут.");
}

QString TPeresadkiForm::moreText(const QList<peresadki::Row> &more)
{
    return QStringLiteral("И ещё ") + inRows(more) + QStringLiteral(" с двумя пересадками.");
}

void TPeresadkiForm::createControls()
{
    m_layout = new QVBoxLayout(this);
    // The title may be cut or not shown at all: the stops are named inside the window too.
    Ends = new SizedLabel(u'«' + m_from + QStringLiteral("» → «") + m_to + u'»', this);
    Ends->setObjectName(QStringLiteral("Ends"));
    Ends->setWordWrap(true);
    m_layout->addWidget(Ends);
    // A plain label of the window, tied to no control: a screen reader reads such texts of a
    // dialog as it comes up, so what was found is heard first while the focus stays on the list.
    Summary = new SizedLabel(summary(m_found), this);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setWordWrap(true);
    m_layout->addWidget(Summary);
    createJourneyList();
    createLegs();
    createNoteAndClose();
    // A tool selects a row without making it current: the current row follows, so the keys go on from it.
    connect(Journeys->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = Journeys->selectionModel()->selectedIndexes();
        if (selected.size() == 1 && selected.first() != Journeys->currentIndex())
            Journeys->selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
        showSelected();
    });
    if (Journeys->count() > 0) {
        Journeys->setCurrentRow(0);
        Journeys->setFocus();
        sizeToContent();  // with the first row's details in place
    } else {
        CloseButton->setFocus();
    }
}

void TPeresadkiForm::createJourneyList()
{
    Journeys = new QListWidget(this);
    Journeys->setObjectName(QStringLiteral("Journeys"));
    Journeys->setAccessibleName(QStringLiteral("Варианты с пересадкой"));
    Journeys->setAccessibleDescription(
        QStringLiteral("Выберите вариант, чтобы увидеть его маршруты и их конечные остановки"));
    Journeys->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns sized for every row, those left off the list too: the list never needs a side scroll.
    Journeys->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Journeys->setUniformItemSizes(true);
    m_columns = new ColumnRows(Journeys);
    Journeys->setItemDelegate(m_columns);
    addRows(m_found.list);
    Journeys->installEventFilter(this);
    Journeys->setVisible(!m_found.list.isEmpty());
    m_layout->addWidget(Journeys);

    auto *line = new QHBoxLayout;
    More = new SizedLabel(moreText(m_found.more), this);
    More->setObjectName(QStringLiteral("More"));
    More->setWordWrap(true);
    More->setVisible(!m_found.more.isEmpty());
    line->addWidget(More, 1);
    ShowAll = button(QStringLiteral("Показать все"), "ShowAll",
                     QStringLiteral("Добавить в список варианты, которые не показаны"));
    ShowAll->setVisible(!m_found.more.isEmpty());
    connect(ShowAll, &QPushButton::clicked, this, &TPeresadkiForm::showAllRows);
    line->addWidget(ShowAll, 0, Qt::AlignTop);
    // Their place stays when they go, so the details below do not move up.
    for (QWidget *part : {static_cast<QWidget *>(More), static_cast<QWidget *>(ShowAll)}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(!m_found.more.isEmpty());
        part->setSizePolicy(policy);
    }
    m_layout->addLayout(line);
}

void TPeresadkiForm::addRows(const QList<peresadki::Row> &rows)
{
    for (const peresadki::Row &j : rows) {
        auto *row = new JourneyItem(j, m_names, Journeys);
        row->setToolTip(row->text());
        m_listed.append(j);
    }
}

// The rows left off join the end of the list; the first of them becomes current, where the rider
// goes on reading. The list keeps its size: its columns were made for these rows too.
void TPeresadkiForm::showAllRows()
{
    if (m_found.more.isEmpty())
        return;
    const int first = Journeys->count();
    addRows(m_found.more);
    m_found.list += m_found.more;
    m_found.more.clear();
    Journeys->setFocus();
    More->hide();
    ShowAll->hide();
    Journeys->setCurrentRow(first);
    Journeys->scrollToItem(Journeys->item(first));
}

void TPeresadkiForm::createLegs()
{
    // One place of fixed height for whatever row is shown; it scrolls when a row needs more room.
    Details = new QScrollArea(this);
    Details->setObjectName(QStringLiteral("Details"));
    Details->setFocusPolicy(Qt::NoFocus);
    Details->setFrameShape(QFrame::NoFrame);
    Details->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Details->setWidgetResizable(true);
    auto *inside = new QWidget;
    auto *legs = new QGridLayout(inside);
    legs->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kMaxLegs; ++i) {
        Legs[i] = new QScrollArea(inside);
        Legs[i]->setObjectName(QStringLiteral("Leg%1").arg(i + 1));
        // Not a stop of its own for Tab: the links inside are, and the area scrolls to each.
        Legs[i]->setFocusPolicy(Qt::NoFocus);
        Legs[i]->setFrameShape(QFrame::NoFrame);
        Legs[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Legs[i]->setWidgetResizable(true);
        legs->addWidget(Legs[i], 2 * i, 0);
        if (i + 1 < kMaxLegs) {
            Changes[i] = new SizedLabel({}, inside);
            Changes[i]->setObjectName(QStringLiteral("Change%1").arg(i + 1));
            Changes[i]->setWordWrap(true);
            Changes[i]->setShownBy(Journeys);  // heard with the row, as the terminals are
            legs->addWidget(Changes[i], 2 * i + 1, 0);
        }
    }
    legs->setRowStretch(2 * kMaxLegs, 1);
    Details->setWidget(inside);
    Details->setVisible(!m_found.list.isEmpty());
    m_layout->addWidget(Details);
}

void TPeresadkiForm::createNoteAndClose()
{
    // What the table cannot tell, so a rider does not read more into the rows.
    Note = new SizedLabel(QStringLiteral("В справочнике нет порядка остановок и расстояний: вариант говорит, где "
                                         "пересесть, но не сколько ехать и в какую сторону."),
                          this);
    Note->setObjectName(QStringLiteral("Note"));
    Note->setWordWrap(true);
    Note->setVisible(!m_found.list.isEmpty());
    m_layout->addWidget(Note);

    // Return on a row must not close the window: the button takes it only while it has the focus.
    CloseButton = button(QStringLiteral("Закрыть"), "CloseButton", {});
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // Room a line gives up when it goes, taken here: nothing above moves.
    m_layout->addStretch(1);
    m_layout->addWidget(CloseButton, 0, Qt::AlignRight);
}

void TPeresadkiForm::showSelected()
{
    const QModelIndexList selected = Journeys->selectionModel()->selectedIndexes();
    const int index = selected.size() == 1 ? selected.first().row() : -1;
    const peresadki::Row *row = index >= 0 && index < m_listed.size() ? &m_listed.at(index) : nullptr;
    // The links about to go must not take the keyboard focus with them.
    if (qobject_cast<LinkLabel *>(focusWidget()))
        Journeys->setFocus();
    for (int i = 0; i < kMaxLegs; ++i) {
        showLeg(i, row && i < row->legs.size() ? routesOf(row->legs.at(i)) : QStringList());
        if (i + 1 < kMaxLegs) {
            const bool change = row && i < row->changes.size();
            Changes[i]->setText(change ? QStringLiteral("пересадка: ") + quotedList(row->changes.at(i), m_names)
                                       : QString());
            Changes[i]->setVisible(change);
            Changes[i]->setAccessibleDescription(change ? QStringLiteral("Где пересесть") : QString());
        }
    }
    chainTabOrder();
}

// A line a route: its code, a link to its page, and its terminals when the route table knows them.
void TPeresadkiForm::showLeg(int leg, const QStringList &codes)
{
    auto *lines = new QWidget;
    auto *grid = new QGridLayout(lines);
    // Room for the focus mark around the links at the area's edges.
    grid->setContentsMargins(kLineMargin, kLineMargin, kLineMargin, kLineMargin);
    grid->setColumnStretch(1, 1);
    Codes[leg].clear();
    Terminals[leg].clear();
    AllStops[leg].clear();
    for (const QString &code : codes) {
        const int line = int(Codes[leg].size());
        auto *link = new LinkLabel(code, lines);
        link->setObjectName(QStringLiteral("Code%1_%2").arg(leg + 1).arg(line + 1));
        link->setDescriptions(QStringLiteral("Маршрут %1-й поездки; открыть его страницу на сайте").arg(leg + 1), {});
        link->setToolTip(kOpenPage);
        connect(link, &LinkLabel::clicked, this,
                [code] { openWebAddress(routeinfo::routePageAddress(QStringLiteral(ZELTA_SITE_BASE), code)); });
        const QString terminals = routeinfo::lookup(code).value_or(QString());
        auto *ends = new SizedLabel(terminals, lines);
        ends->setObjectName(QStringLiteral("Terminals%1_%2").arg(leg + 1).arg(line + 1));
        ends->setAccessibleDescription(terminals.isEmpty() ? QString() : QStringLiteral("Конечные остановки маршрута"));
        // Heard with the row already: not again as a text of the window when it comes up.
        ends->setShownBy(Journeys);
        ends->setWordWrap(true);  // a long one takes two lines rather than widen the window
        grid->addWidget(link, line, 0, Qt::AlignTop);
        grid->addWidget(ends, line, 1, Qt::AlignTop);
        Codes[leg].append(link);
        Terminals[leg].append(ends);
        if (m_table) {
            LinkLabel *all = routeStopsLink(code, lines);
            all->setObjectName(QStringLiteral("AllStops%1_%2").arg(leg + 1).arg(line + 1));
            grid->addWidget(all, line, 2, Qt::AlignTop);
            AllStops[leg].append(all);
        }
    }
    QScrollArea *area = Legs[leg];
    area->setWidget(lines);  // and the lines of the row shown before go
    area->setVisible(!codes.isEmpty());
    if (codes.isEmpty())
        return;
    if (m_lineHeight == 0)
        m_lineHeight = qMax(Codes[leg].first()->sizeHint().height(), Terminals[leg].first()->fontMetrics().height());
    area->setFixedHeight(legHeight(int(codes.size()), grid->verticalSpacing()));
}

// A leg's height for its routes: a line each, up to kShownRoutes lines; past them it scrolls.
int TPeresadkiForm::legHeight(int routes, int spacing) const
{
    const int shown = qMin(routes, kShownRoutes);
    return shown * (m_lineHeight + qMax(0, spacing)) - qMax(0, spacing) + 2 * kLineMargin;
}

// The same link as the main window's beside the route it shows; the window it opens is the main window's.
LinkLabel *TPeresadkiForm::routeStopsLink(const QString &code, QWidget *line)
{
    const int count = int(routeinfo::stopsOfRoute(*m_table, code).stops.size());
    auto *link = new LinkLabel(TRouteForm::linkText(count), line);
    // Several such links stand in the window: each says whose stops it shows.
    link->setDescriptions(QStringLiteral("Показать все остановки маршрута %1").arg(code), {});
    link->setToolTip(QStringLiteral("Все остановки маршрута в отдельном окне"));
    connect(link, &LinkLabel::clicked, this, [this, code] { emit routeStopsAsked(code); });
    return link;
}

void TPeresadkiForm::chainTabOrder()
{
    // "Показать все" beside the list first; then line by line: a route's code, then its stops.
    QWidget::setTabOrder(Journeys, ShowAll);
    QWidget *previous = ShowAll;
    for (int leg = 0; leg < kMaxLegs; ++leg) {
        for (qsizetype k = 0; k < Codes[leg].size(); ++k) {
            for (QWidget *link :
                 {static_cast<QWidget *>(Codes[leg].at(k)), static_cast<QWidget *>(AllStops[leg].value(k))}) {
                if (!link)
                    continue;
                QWidget::setTabOrder(previous, link);
                previous = link;
            }
        }
    }
    QWidget::setTabOrder(previous, CloseButton);
}

// As wide as the rows need, within the screen's room; the list as tall as kShownRows rows and the
// details as tall as the row with the most routes in each leg needs, so nothing moves or changes
// its size as the current row does. A short screen takes rows off the list first.
void TPeresadkiForm::sizeToContent()
{
    if (m_found.list.isEmpty())
        return;
    const QScreen *s = parentWidget() ? parentWidget()->screen() : screen();
    const QRect room = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    const QList<peresadki::Row> all = m_found.list + m_found.more;
    QList<QStringList> parts;
    parts.reserve(all.size());
    for (const peresadki::Row &row : all)
        parts.append(peresadki::columnsOf(row, m_names));
    const QMargins margins = m_layout->contentsMargins();
    const int frame = 2 * Journeys->frameWidth();
    const int scroll = all.size() > kLeastShownRows ? Journeys->verticalScrollBar()->sizeHint().width() : 0;
    const int width = m_columns->fit(parts,
                                     room.width() - kFrameWidth - margins.left() - margins.right() - frame - scroll);
    Journeys->setMinimumWidth(width + frame + scroll);
    Journeys->doItemsLayout();
    const int rowHeight = qMax(1, Journeys->sizeHintForRow(0));
    const auto listHeight = [&](int rows) { return rows * rowHeight + frame; };

    // The details measured with each leg as tall as its most routes need.
    const auto *grid = qobject_cast<QGridLayout *>(Legs[0]->widget() ? Legs[0]->widget()->layout() : nullptr);
    const int spacing = grid ? grid->verticalSpacing() : 0;
    for (int leg = 0; leg < kMaxLegs; ++leg) {
        qsizetype most = 0;
        for (const peresadki::Row &row : all)
            most = qMax(most, row.legs.size() > leg ? routesOf(row.legs.at(leg)).size() : 0);
        if (most > 0)
            Legs[leg]->setFixedHeight(legHeight(int(most), spacing));
    }
    int shown = int(qMin<qsizetype>(all.size(), kShownRows));
    Journeys->setFixedHeight(listHeight(shown));
    const int details = Details->widget()->sizeHint().height();
    Details->setFixedHeight(details);
    m_layout->activate();
    // A short screen: fewer rows, then a lower place for the details, which scrolls.
    const int fits = room.height() - kFrameHeight;
    for (int over = m_layout->totalSizeHint().height() - fits; over > 0 && shown > kLeastShownRows;
         over = m_layout->totalSizeHint().height() - fits) {
        shown = qMax(kLeastShownRows, shown - (over + rowHeight - 1) / rowHeight);
        Journeys->setFixedHeight(listHeight(shown));
    }
    if (const int over = m_layout->totalSizeHint().height() - fits; over > 0)
        Details->setFixedHeight(qMax(legHeight(kShownRoutes, spacing), details - over));
}
void TPeresadkiForm::tellCurrentJourney()
{
    // Qt reports the list taking the focus, not the row it stands on, and a screen reader reads the
    // list alone. The row is the journey the window shows: reported after the list's own focus
    // (Qt sends that after the focus-in event), it is heard with its routes.
    const QModelIndex current = Journeys->currentIndex();
    if (!Journeys->hasFocus() || !current.isValid())
        return;
    QAccessibleEvent focus(Journeys, QAccessible::Focus);
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
}

bool TPeresadkiForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Journeys && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(this, &TPeresadkiForm::tellCurrentJourney, Qt::QueuedConnection);
    return OwnedWindow::eventFilter(watched, event);
}
