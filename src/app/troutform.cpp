#include "troutform.h"

#include "routeinfo.h"
#include "sizedlabel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// A row's stop: its position in the stop table.
constexpr int kStopRole = Qt::UserRole;

const QString kStopsDescription = QStringLiteral(
    "В порядке справочника, не по ходу маршрута; Enter или двойной щелчок: искать отсюда");

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier);
}

}  // namespace

TRouteForm::TRouteForm(const stops::Table &table, const QStringList &names, const QString &code, QWidget *owner)
    : OwnedWindow(owner, QStringLiteral("RouteForm")),
      m_table(table),
      m_names(names),
      m_codes(routeinfo::routeCodes(table))
{
    createControls();
    showRoute(code);
    ready();
    Filter->setFocus();
}

QString TRouteForm::title(const QString &code)
{
    return QStringLiteral("Маршрут ") + code + QStringLiteral(": все остановки");
}

QString TRouteForm::linkText(int count)
{
    return QStringLiteral("Все остановки (%1)").arg(count);
}

void TRouteForm::createControls()
{
    auto *layout = new QVBoxLayout(this);
    createRouteBox();
    // Plain labels of the window, tied to no control: a screen reader reads them as the window
    // comes up, so the route's ends and its count are heard while the focus waits in the field.
    Terminals = new SizedLabel({}, this);
    Terminals->setObjectName(QStringLiteral("Terminals"));
    Terminals->setWordWrap(true);
    layout->addWidget(Terminals);
    Count = new SizedLabel({}, this);
    Count->setObjectName(QStringLiteral("Count"));
    Count->setWordWrap(true);
    layout->addWidget(Count);
    createStopList();
    createButtons();
    alignCaptions();
    fitWholeRows();

    QWidget::setTabOrder(RouteBox, Filter);
    QWidget::setTabOrder(Filter, Stops);
    QWidget::setTabOrder(Stops, FromButton);
    QWidget::setTabOrder(FromButton, ToButton);
    QWidget::setTabOrder(ToButton, CloseButton);
}

void TRouteForm::createRouteBox()
{
    RouteBox = new QComboBox(this);
    RouteBox->setObjectName(QStringLiteral("RouteBox"));
    RouteBox->addItems(m_codes);
    RouteBox->setEditable(true);
    RouteBox->setInsertPolicy(QComboBox::NoInsert);
    // Qt's inline completer keeps the typed letters' case and completes in the model's own way: the
    // box completes by itself, to the first code in the list's order.
    RouteBox->setCompleter(nullptr);
    connect(RouteBox->lineEdit(), &QLineEdit::textEdited, this, &TRouteForm::routeTyped);
    RouteBox->setMinimumContentsLength(6);
    RouteBox->setAccessibleName(QStringLiteral("Маршрут"));
    RouteBox->setAccessibleDescription(QStringLiteral("Введите номер маршрута или выберите его из списка"));
    // Whichever way the text arrives (picked, typed and completed, set by assistive technology),
    // a whole code shows its route.
    connect(RouteBox->lineEdit(), &QLineEdit::textChanged, this, &TRouteForm::routeTextChanged);
    addCaptioned(QStringLiteral("Маршрут:"), RouteBox);
}

void TRouteForm::addCaptioned(const QString &caption, QWidget *control)
{
    auto *row = new QHBoxLayout;
    auto *label = new SizedLabel(caption, this);
    label->setBuddy(control);
    m_captions.append(label);
    row->addWidget(label);
    row->addWidget(control, 1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

// The fields start at one left edge, however long their captions.
void TRouteForm::alignCaptions()
{
    int widest = 0;
    for (const SizedLabel *label : std::as_const(m_captions))
        widest = std::max(widest, label->sizeHint().width());
    for (SizedLabel *label : std::as_const(m_captions))
        label->setMinimumWidth(widest);
}

// The list as tall as kShownRows whole rows: a row cut in half would look like a stop's end.
void TRouteForm::fitWholeRows()
{
    Stops->setUniformItemSizes(true);
    auto *probe = new QListWidgetItem(QStringLiteral("Ф"), Stops);
    const int row = Stops->sizeHintForRow(Stops->row(probe));
    delete probe;
    const int frame = 2 * Stops->frameWidth();
    Stops->setFixedHeight(kShownRows * row + frame);
}

void TRouteForm::createStopList()
{
    Filter = new QLineEdit(this);
    Filter->setObjectName(QStringLiteral("Filter"));
    Filter->setClearButtonEnabled(true);
    Filter->setAccessibleName(QStringLiteral("Найти остановку маршрута"));
    Filter->setAccessibleDescription(QStringLiteral("Список ниже оставляет только подходящие остановки; "
                                                    "стрелка вниз переходит в список"));
    Filter->installEventFilter(this);
    connect(Filter, &QLineEdit::textChanged, this, &TRouteForm::narrow);
    addCaptioned(QStringLiteral("Найти остановку:"), Filter);

    Stops = new QListWidget(this);
    Stops->setObjectName(QStringLiteral("Stops"));
    Stops->setAccessibleName(QStringLiteral("Остановки маршрута"));
    Stops->setAccessibleDescription(kStopsDescription);
    Stops->setSelectionMode(QAbstractItemView::SingleSelection);
    Stops->setMinimumWidth(300);
    Stops->installEventFilter(this);
    connect(Stops, &QListWidget::itemDoubleClicked, this, [this] { choose(true); });
    connect(Stops, &QListWidget::currentRowChanged, this, &TRouteForm::followCurrentRow);
    static_cast<QVBoxLayout *>(layout())->addWidget(Stops);
    // Over the list's ground, where the rows would be: the word a search that found nothing gives.
    NoStops = new SizedLabel(QStringLiteral("нет таких остановок"), Stops->viewport());
    NoStops->setObjectName(QStringLiteral("NoStops"));
    QFont italic = NoStops->font();
    italic.setItalic(true);
    NoStops->setFont(italic);
    NoStops->move(4, 2);
    NoStops->hide();
}

void TRouteForm::createButtons()
{
    auto *row = new QHBoxLayout;
    FromButton = button(QStringLiteral("Отсюда"), "FromButton",
                        QStringLiteral("Сделать эту остановку первой и найти маршруты"));
    ToButton = button(QStringLiteral("Сюда"), "ToButton",
                      QStringLiteral("Сделать эту остановку второй, искать по двум остановкам"));
    CloseButton = button(QStringLiteral("Закрыть"), "CloseButton", QStringLiteral("Закрыть это окно"));
    connect(FromButton, &QPushButton::clicked, this, [this] { choose(true); });
    connect(ToButton, &QPushButton::clicked, this, [this] { choose(false); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(FromButton);
    row->addWidget(ToButton);
    row->addStretch(1);
    row->addWidget(CloseButton);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void TRouteForm::showRoute(const QString &code)
{
    m_route = routeinfo::stopsOfRoute(m_table, code);
    setWindowTitle(title(code));
    const auto description = routeinfo::lookup(code);
    Terminals->setText(description ? QStringLiteral("Конечные: ") + *description
                                   : QStringLiteral("Конечных остановок в справочнике нет."));
    Count->setText(
        QStringLiteral("Остановок: %1. Они в порядке справочника, а не по ходу маршрута.").arg(m_route.stops.size()));
    QStringList names;
    for (const int s : std::as_const(m_route.stops))
        names.append(m_names.value(s));
    m_finder = std::make_unique<stopfinder::Finder>(names);
    if (RouteBox->currentText() != code) {
        const int i = int(m_codes.indexOf(code));
        if (i >= 0)
            RouteBox->setCurrentIndex(i);
        else
            RouteBox->setEditText(code);
    }
    narrow();
}

void TRouteForm::routeTyped(const QString &text)
{
    // Deleting must not complete again: only a text that grew is completed.
    const bool grew = text.size() > m_typed.size();
    m_typed = text;
    if (!grew)
        return;
    // The stop boxes' completion rule, over the route codes.
    const int at = stopfinder::firstBeginning(m_codes, text);
    if (at < 0)
        return;
    const QString &code = m_codes.at(at);
    QLineEdit *edit = RouteBox->lineEdit();
    edit->setText(code);
    edit->setSelection(int(text.size()), int(code.size() - text.size()));
}

void TRouteForm::routeTextChanged(const QString &text)
{
    if (text != m_route.code && m_codes.contains(text))
        showRoute(text);
}

void TRouteForm::narrow()
{
    const QString typed = Filter->text().trimmed();
    // The finder's matching (words in any order, the other layout, Latin letters, a slip, the
    // rider's phrase), and for what it leaves, such as a single letter, the names that hold it.
    QList<int> kept;
    if (typed.isEmpty()) {
        for (int i = 0; i < m_route.stops.size(); ++i)
            kept.append(i);
    } else {
        kept = m_finder->narrowed(typed);
    }
    // Rows that do not match are not in the list at all, so a screen reader does not count them.
    Stops->clear();
    for (const int i : std::as_const(kept)) {
        const int s = m_route.stops.at(i);
        auto *row = new QListWidgetItem(m_names.value(s), Stops);
        row->setData(kStopRole, s);
    }
    if (Stops->count() > 0)
        Stops->setCurrentRow(0);
    const bool none = Stops->count() == 0 && !typed.isEmpty();
    NoStops->setVisible(none);
    Stops->setAccessibleDescription(none ? NoStops->text() : kStopsDescription);
    followCurrentRow();
}

QList<int> TRouteForm::shownStops() const
{
    QList<int> out;
    for (int i = 0; i < Stops->count(); ++i)
        out.append(Stops->item(i)->data(kStopRole).toInt());
    return out;
}

void TRouteForm::followCurrentRow()
{
    const bool any = currentStop() >= 0;
    FromButton->setEnabled(any);
    ToButton->setEnabled(any);
}

int TRouteForm::currentStop() const
{
    const QListWidgetItem *row = Stops->currentItem();
    return row ? row->data(kStopRole).toInt() : -1;
}

void TRouteForm::choose(bool asFirst)
{
    const int stop = currentStop();
    if (stop < 0)
        return;
    if (asFirst)
        emit fromStop(stop);
    else
        emit toStop(stop);
}

bool TRouteForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == Filter && key->key() == Qt::Key_Down && Stops->count() > 0) {
            Stops->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == Stops && isEnter(key)) {
            choose(true);
            return true;
        }
    }
    return OwnedWindow::eventFilter(watched, event);
}
