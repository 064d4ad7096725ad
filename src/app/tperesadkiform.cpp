#include "tperesadkiform.h"

#include "config.h"
#include "linklabel.h"
#include "routeinfo.h"
#include "routestops.h"
#include "sizedlabel.h"
#include "troutform.h"
#include "webaddress.h"

#include <QAccessible>
#include <QEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// "1 вариант", "2 варианта", "5 вариантов".
QString variants(int n)
{
    const int tens = n % 100, units = n % 10;
    const char *ending = (tens >= 11 && tens <= 14) ? "ов" : units == 1 ? "" : (units >= 2 && units <= 4) ? "а" : "ов";
    return QString::number(n) + QStringLiteral(" вариант") + QString::fromUtf8(ending);
}

// "в 1 строке", "в 3 строках": where the journeys sit in the list.
QString inRows(int n)
{
    const bool one = n % 10 == 1 && n % 100 != 11;
    return QStringLiteral("в ") + QString::number(n) + (one ? QStringLiteral(" строке") : QStringLiteral(" строках"));
}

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
    const QString total = variants(peresadki::journeyCount(found.list) + peresadki::journeyCount(found.more)) + u' '
                          + inRows(int(found.list.size() + found.more.size())) + u'.';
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

void TPeresadkiForm::createControls()
{
    m_layout = new QVBoxLayout(this);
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
    for (const peresadki::Row &j : std::as_const(m_found.list)) {
        auto *row = new JourneyItem(j, m_names, Journeys);
        row->setToolTip(row->text());
    }
    Journeys->installEventFilter(this);
    Journeys->setVisible(!m_found.list.isEmpty());
    Journeys->setMinimumSize(460, 160);
    m_layout->addWidget(Journeys, 1);

    More = new SizedLabel(QStringLiteral("И ещё ") + variants(peresadki::journeyCount(m_found.more)) + u' '
                              + inRows(int(m_found.more.size())) + QStringLiteral(" с двумя пересадками."),
                          this);
    More->setObjectName(QStringLiteral("More"));
    More->setVisible(!m_found.more.isEmpty());
    m_layout->addWidget(More);
}

void TPeresadkiForm::createLegs()
{
    auto *legs = new QGridLayout;
    for (int i = 0; i < kMaxLegs; ++i) {
        Legs[i] = new QScrollArea(this);
        Legs[i]->setObjectName(QStringLiteral("Leg%1").arg(i + 1));
        // Not a stop of its own for Tab: the links inside are, and the area scrolls to each.
        Legs[i]->setFocusPolicy(Qt::NoFocus);
        Legs[i]->setFrameShape(QFrame::NoFrame);
        Legs[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Legs[i]->setWidgetResizable(true);
        legs->addWidget(Legs[i], 2 * i, 0);
        if (i + 1 < kMaxLegs) {
            Changes[i] = new SizedLabel({}, this);
            Changes[i]->setObjectName(QStringLiteral("Change%1").arg(i + 1));
            Changes[i]->setWordWrap(true);
            Changes[i]->setShownBy(Journeys);  // heard with the row, as the terminals are
            legs->addWidget(Changes[i], 2 * i + 1, 0);
        }
    }
    m_layout->addLayout(legs);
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
    m_layout->addWidget(CloseButton, 0, Qt::AlignRight);
}

void TPeresadkiForm::showSelected()
{
    const QModelIndexList selected = Journeys->selectionModel()->selectedIndexes();
    const int index = selected.size() == 1 ? selected.first().row() : -1;
    const peresadki::Row *row = index >= 0 && index < m_found.list.size() ? &m_found.list.at(index) : nullptr;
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
    grid->setContentsMargins(2, 2, 2, 2);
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
        grid->addWidget(link, line, 0);
        grid->addWidget(ends, line, 1);
        Codes[leg].append(link);
        Terminals[leg].append(ends);
        if (m_table) {
            LinkLabel *all = routeStopsLink(code, lines);
            all->setObjectName(QStringLiteral("AllStops%1_%2").arg(leg + 1).arg(line + 1));
            grid->addWidget(all, line, 2);
            AllStops[leg].append(all);
        }
    }
    QScrollArea *area = Legs[leg];
    area->setWidget(lines);  // and the lines of the row shown before go
    area->setVisible(!codes.isEmpty());
    if (codes.isEmpty())
        return;
    // As tall as its lines up to kShownRoutes of them, as wide as the widest line: no line is cut.
    const QSize whole = lines->sizeHint();
    const int n = int(codes.size());
    const int step = (whole.height() + grid->verticalSpacing()) / n;
    const bool scrolled = n > kShownRoutes;
    area->setFixedHeight(scrolled ? kShownRoutes * step - grid->verticalSpacing() : whole.height());
    area->setMinimumWidth(whole.width() + (scrolled ? area->verticalScrollBar()->sizeHint().width() : 0));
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
    // Line by line: a route's code, then its stops.
    QWidget *previous = Journeys;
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
