#include "tperesadkiform.h"

#include "config.h"
#include "linklabel.h"
#include "routeinfo.h"
#include "sizedlabel.h"
#include "webaddress.h"
#include "windowpalette.h"
#include "windowsystem.h"

#include <QAccessible>
#include <QEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// "1 вариант", "2 варианта", "5 вариантов".
QString variants(int n)
{
    const int tens = n % 100, units = n % 10;
    const char *ending = (tens >= 11 && tens <= 14) ? "ов" : units == 1 ? "" : (units >= 2 && units <= 4) ? "а" : "ов";
    return QString::number(n) + QStringLiteral(" вариант") + QString::fromUtf8(ending);
}

QString quotedList(const QList<int> &stops, const QStringList &names)
{
    QStringList quoted;
    for (const int s : stops)
        quoted.append(u'«' + names.value(s) + u'»');
    return quoted.join(QStringLiteral(", "));
}

const QString kOpenPage = QStringLiteral("Открыть страницу на сайте");

// A journey's row tells assistive technology each of its routes with the route's terminals, what
// choosing the row shows below the list: heard as the row becomes current, without reading on.
class JourneyItem : public QListWidgetItem
{
public:
    JourneyItem(const peresadki::Journey &journey, const QStringList &names, QListWidget *list)
        : QListWidgetItem(peresadki::describe(journey, names), list), m_codes(journey.codes)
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

TPeresadkiForm::TPeresadkiForm(const peresadki::Journeys &found, const QStringList &names, int from, int to,
                               QWidget *owner, QPoint place)
    : QDialog(owner), m_found(found), m_names(names)
{
    setObjectName(QStringLiteral("PeresadkiForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title(names.value(from), names.value(to)));
    // The main window's own colours and font, not the desktop's: legible under a dark scheme too.
    setPalette(windowPalette());
    setAutoFillBackground(true);
    if (owner)
        setFont(owner->font());
    createControls();
    if (owner) {
        owner->installEventFilter(this);
        placeOver(owner, place);
    }
    showSelected();
}

QString TPeresadkiForm::title(const QString &from, const QString &to)
{
    return QStringLiteral("С пересадкой: ") + from + QStringLiteral(" → ") + to;
}

QString TPeresadkiForm::summary(const peresadki::Journeys &found)
{
    const int total = int(found.list.size()) + found.more;
    switch (found.outcome) {
    case peresadki::Outcome::OneChange:
        return QStringLiteral("Прямых маршрутов нет. С одной пересадкой: ") + variants(total) + u'.';
    case peresadki::Outcome::TwoChanges:
        return QStringLiteral("Прямых маршрутов нет, с одной пересадкой тоже не доехать. С двумя пересадками: ")
               + variants(total) + u'.';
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
    setTabOrder();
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
    Journeys->setAccessibleDescription(QStringLiteral("Выберите вариант, чтобы увидеть его маршруты и их конечные остановки"));
    Journeys->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const peresadki::Journey &j : std::as_const(m_found.list)) {
        auto *row = new JourneyItem(j, m_names, Journeys);
        row->setToolTip(row->text());
    }
    Journeys->installEventFilter(this);
    Journeys->setVisible(!m_found.list.isEmpty());
    Journeys->setMinimumSize(460, 160);
    m_layout->addWidget(Journeys, 1);

    More = new SizedLabel(QStringLiteral("И ещё ") + variants(m_found.more) + QStringLiteral(" с двумя пересадками."),
                          this);
    More->setObjectName(QStringLiteral("More"));
    More->setVisible(m_found.more > 0);
    m_layout->addWidget(More);
}

void TPeresadkiForm::createLegs()
{
    auto *legs = new QGridLayout;
    legs->setColumnStretch(1, 1);
    for (int i = 0; i < kMaxLegs; ++i) {
        Codes[i] = new LinkLabel({}, this);
        Codes[i]->setObjectName(QStringLiteral("Code%1").arg(i + 1));
        // An empty link is hidden, and says nothing of a route it does not have.
        Codes[i]->setDescriptions(QStringLiteral("Маршрут %1-й поездки; открыть его страницу на сайте").arg(i + 1), {});
        connect(Codes[i], &LinkLabel::clicked, this, [this, i] { openRoute(i); });
        Terminals[i] = new SizedLabel({}, this);
        Terminals[i]->setObjectName(QStringLiteral("Terminals%1").arg(i + 1));
        Terminals[i]->setWordWrap(true);
        legs->addWidget(Codes[i], 2 * i, 0, Qt::AlignTop);
        legs->addWidget(Terminals[i], 2 * i, 1);
        if (i + 1 < kMaxLegs) {
            Changes[i] = new SizedLabel({}, this);
            Changes[i]->setObjectName(QStringLiteral("Change%1").arg(i + 1));
            Changes[i]->setWordWrap(true);
            legs->addWidget(Changes[i], 2 * i + 1, 0, 1, 2);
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

    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setAutoDefault(false);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    m_layout->addWidget(CloseButton, 0, Qt::AlignRight);
}

void TPeresadkiForm::setTabOrder()
{
    QWidget::setTabOrder(Journeys, Codes[0]);
    for (int i = 1; i < kMaxLegs; ++i)
        QWidget::setTabOrder(Codes[i - 1], Codes[i]);
    QWidget::setTabOrder(Codes[kMaxLegs - 1], CloseButton);
}

void TPeresadkiForm::showSelected()
{
    const QModelIndexList selected = Journeys->selectionModel()->selectedIndexes();
    const int row = selected.size() == 1 ? selected.first().row() : -1;
    const peresadki::Journey *j = row >= 0 && row < m_found.list.size() ? &m_found.list.at(row) : nullptr;
    for (int i = 0; i < kMaxLegs; ++i) {
        const bool shown = j && i < j->codes.size();
        const QString code = shown ? j->codes.at(i) : QString();
        Codes[i]->setText(code);
        Codes[i]->setVisible(shown);
        // The tooltip would stand in for a missing description: none on a link that opens nothing.
        Codes[i]->setToolTip(shown ? kOpenPage : QString());
        const QString terminals = shown ? routeinfo::lookup(code).value_or(QString()) : QString();
        Terminals[i]->setText(terminals);
        Terminals[i]->setVisible(shown);
        Terminals[i]->setAccessibleDescription(terminals.isEmpty() ? QString()
                                                                   : QStringLiteral("Конечные остановки маршрута"));
        if (i + 1 < kMaxLegs) {
            const bool change = j && i < j->changes.size();
            Changes[i]->setText(change ? QStringLiteral("пересадка: ") + quotedList(j->changes.at(i), m_names) : QString());
            Changes[i]->setVisible(change);
            Changes[i]->setAccessibleDescription(change ? QStringLiteral("Где пересесть") : QString());
        }
    }
}

void TPeresadkiForm::openRoute(int leg)
{
    openWebAddress(routeinfo::routePageAddress(QStringLiteral(ZELTA_SITE_BASE), Codes[leg]->text()));
}

void TPeresadkiForm::placeOver(QWidget *owner, QPoint place)
{
    // Where the owner asks, not in its middle as a dialog would stand, and inside the screen; on
    // Wayland the compositor places windows.
    if (windowsystem::onWayland())
        return;
    adjustSize();
    QRect frame(owner->mapToGlobal(place), frameGeometry().size());
    if (const QScreen *s = owner->screen()) {
        const QRect room = s->availableGeometry();
        frame.moveRight(qMin(frame.right(), room.right()));
        frame.moveBottom(qMin(frame.bottom(), room.bottom()));
        frame.moveLeft(qMax(frame.left(), room.left()));
        frame.moveTop(qMax(frame.top(), room.top()));
    }
    move(frame.topLeft());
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
    // Hidden with the main window (to the tray), and back with it; a minimize by the desktop is its own.
    if (watched == parent() && !event->spontaneous()) {
        if (event->type() == QEvent::Hide && isVisible()) {
            m_hiddenWithOwner = true;
            hide();
        } else if (event->type() == QEvent::Show && m_hiddenWithOwner) {
            m_hiddenWithOwner = false;
            show();
        }
    }
    return QDialog::eventFilter(watched, event);
}
