#include "tmainform.h"

#include "accessibleevents.h"
#include "accessiblereading.h"
#include "announcement.h"
#include "config.h"
#include "cooltrayicon.h"
#include "errorbox.h"
#include "jokes.h"
#include "messagebox.h"
#include "noticeswindow.h"
#include "peresadki.h"
#include "rows.h"
#include "linklabel.h"
#include "pictures.h"
#include "readingtext.h"
#include "resultlist.h"
#include "routeinfo.h"
#include "routestops.h"
#include "search.h"
#include "settings.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tperesadkiform.h"
#include "troutform.h"
#include "webaddress.h"
#include "focusmark.h"
#include "windowpalette.h"
#include "windowsystem.h"
#include "workarea.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>

#include <exception>

namespace {

const QString kSiteBase = QStringLiteral(ZELTA_SITE_BASE);
const QString kForumBase = QStringLiteral(ZELTA_FORUM_BASE);

const QString kSection = QStringLiteral("program");

const QString kChooseRoute = QStringLiteral("Выберите маршрут, чтобы увидеть его конечные остановки");
const QString kNoRoutes = QStringLiteral("Список пуст: маршрутов не найдено");

// An address as users write it: without its scheme.
QString asWritten(const QString &address)
{
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    return scheme < 0 ? address : address.mid(scheme + 3);
}

// The day of this release as the banner shows it.
QString releaseDate()
{
    return QDate::fromString(QStringLiteral(ZELTA_RELEASE_DATE), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
}

template <typename W>
W *place(W *widget, const char *name, int left, int top)
{
    widget->setObjectName(QLatin1String(name));
    widget->move(left, top);
    return widget;
}

template <typename W>
W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A stop box beside label, at top, listing names; the label names the box, which an editable
// box would otherwise be read by its text.
StopBox *stopBoxOf(QLabel *label, QStringListModel *names, const char *name, int top, const QString &description)
{
    StopBox *box = place(new StopBox(names, label->parentWidget()), name, 120, top, 233, 21);
    box->setAccessibleDescription(description);
    label->setBuddy(box);
    box->setAccessibleName(label->text());
    return box;
}

// What the result frame says when nothing joins two stops, not even with changes.
const QString kNoJourney = QStringLiteral("нет пути с одной или двумя пересадками");

// "нет прямых" as heard for two stops: with word of the journeys with changes, or that there are none.
QString noDirectHeard(const QString &shown, bool asked, bool withChanges)
{
    if (!asked)
        return shown;
    return shown + QStringLiteral("; ") + (withChanges ? QStringLiteral("есть варианты с пересадкой") : kNoJourney);
}

// Connects signal to a handler so that no exception it throws reaches Qt's event loop.
template <typename Sender, typename Signal>
void connectHandler(Sender *sender, Signal signal, TMainForm *form, void (TMainForm::*handler)())
{
    QObject::connect(sender, signal, form, [form, handler] { errorbox::guarded([&] { (form->*handler)(); }); });
}

}  // namespace

TMainForm::TMainForm(const FormOptions &options, QWidget *parent)
    : QWidget(parent),
      m_settingsPath(options.settingsPath.isEmpty() ? settings::optionsPath() : options.settingsPath),
      m_draw(options.jokeSeed.value_or(jokes::Draw::clockSeed())),
      m_lastChoices(m_settingsPath)
{
    // Read as a frame, whose title a screen reader reads on request, not as a filler.
    installReading<TMainForm, QAccessibleWidget, QAccessible::Window>();
    // A frame that a screen reader would announce anew each time its joke's menu opens.
    accessibleevents::quietRepeatedActivation(*this);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(errorbox::kTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(pictures::programIcon());
    setFixedSize(kClientSize);
    // Its own colours, not the desktop's: a dark scheme's light text would stand on the white ground.
    setPalette(windowPalette());
    setAutoFillBackground(true);
    QFont f;
    // The layout is fixed in pixels: a font of the same metrics keeps every caption in its place.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    setFont(f);
    messagebox::useFont(f);

    createControls();
    createTrayIcon();
    m_announcement = new Announcement(this);
    connectHandlers();
    setTabOrder();
    new FocusMark(this);
    // What the windows opened over this one leave in sight: the answer above all, then where a
    // new search starts.
    workarea::keepInSight(GroupBox1, 100);
    for (QWidget *control : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(ComboBox2),
                             static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(Button1)})
        workarea::keepInSight(control, 1);
    ComboBox1->setFocus();  // where the keyboard starts once the window is active
    // On Wayland the compositor places windows; a client cannot.
    if (!windowsystem::onWayland())
        workarea::place(this);

    if (!options.runFormCreate)
        return;
    errorbox::guarded([this] { FormCreate(); });
    // The answer restored at start is heard once the rider is in the window.
    m_announcement->repeatOnActivation();
    // From here on the choices are the user's, read from the file: kept for an exit without closing.
    const auto note = [this] {
        if (m_settingsReadable)
            m_lastChoices.note(choices());
    };
    note();
    connect(CheckBox1, &QCheckBox::toggled, this, note);
    connect(ComboBox1, &StopBox::selectedIndexChanged, this, note);
    connect(ComboBox2, &StopBox::selectedIndexChanged, this, note);
}

TMainForm::~TMainForm() = default;

QString TMainForm::aboutText()
{
    return QStringList{
        QStringLiteral("Идея, база данных, программирование - ") + QStringLiteral(ZELTA_FIRST_AUTHOR),
        QStringLiteral("Программирование, поддержка в сети - ") + QStringLiteral(ZELTA_SECOND_AUTHOR),
        QStringLiteral("Официальный сайт проекта - ") + asWritten(kSiteBase),
        QStringLiteral("Воронеж, 2009 год"),
        // The library's licence asks that its use be said where the program says who made it.
        QStringLiteral("Программа использует библиотеку Qt %1 на условиях лицензии GNU LGPL версии 3")
            .arg(QString::fromLatin1(qVersion())),
    }
        .join(u'\n');
}

void TMainForm::createControls()
{
    createBanner();
    createSearchControls();
    createResultFrames();
    createPeresadkiLink();
    createAllStopsLink();
    createJokeFrame();
    createBottomControls();
}

void TMainForm::createBanner()
{
    Image1 = place(new QLabel(this), "Image1", 0, -8, 505, 145);
    Image1->setPixmap(pictures::banner(devicePixelRatioF()));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label10 = place(new SizedLabel(QStringLiteral("Версия ") + QStringLiteral(ZELTA_VERSION), this), "Label10", 8, 8);
    Label11 = place(new SizedLabel(releaseDate(), this), "Label11", 8, 32);
}

void TMainForm::createSearchControls()
{
    m_stopNames = new QStringListModel(this);
    Label1 = place(new SizedLabel(QStringLiteral("Первая остановка"), this), "Label1", 16, 152);
    ComboBox1 = stopBoxOf(Label1, m_stopNames, "ComboBox1", 144,
                          QStringLiteral("Начните вводить название остановки или выберите её из списка"));
    CheckBox1 = place(new QCheckBox(QStringLiteral("По одной остановке"), this), "CheckBox1", 16, 176, 177, 17);
    CheckBox1->setChecked(true);
    CheckBox1->setAccessibleDescription(QStringLiteral("Искать маршруты одной остановки, а не общие для двух"));
    Label2 = place(new SizedLabel(QStringLiteral("Вторая остановка"), this), "Label2", 16, 208);
    ComboBox2 = stopBoxOf(Label2, m_stopNames, "ComboBox2", 200,
                          QStringLiteral("Остановка, до которой нужно доехать без пересадки"));
    Button1 = place(new QPushButton(QStringLiteral("Найти"), this), "Button1", 360, 160, 121, 37);
    Button1->setAccessibleDescription(QStringLiteral("Показать маршруты выбранных остановок"));
    ListBox1 = place(new ResultList(this), "ListBox1", 16, 232, 121, 259);
    ListBox1->setAccessibleName(QStringLiteral("Найденные маршруты"));
    ListBox1->setAccessibleDescription(kChooseRoute);
}

void TMainForm::createResultFrames()
{
    GroupBox1 = place(new QGroupBox(QStringLiteral("Результат"), this), "GroupBox1", 152, 232, 329, 73);
    number = place(new LinkLabel({}, GroupBox1), "number", 16, 20);
    number->setToolTip(QStringLiteral("Открыть страницу на сайте"));
    // Labels are read by their text; the description says what the text is.
    number->setDescriptions(QStringLiteral("Выбранный маршрут; открыть его страницу на сайте"),
                            QStringLiteral("Маршрут не выбран"));
    descr = place(new SizedLabel({}, GroupBox1), "descr", 16, 44);
    descr->setAccessibleDescription(QStringLiteral("Конечные остановки маршрута"));

    GroupBox2 = place(new QGroupBox(QStringLiteral("Статистика"), this), "GroupBox2", 152, 320, 329, 49);
    Label6 = place(new SizedLabel(QStringLiteral("Маршрутов найдено:"), GroupBox2), "Label6", 8, 20);
    Label8 = place(new SizedLabel({}, GroupBox2), "Label8", 126, 20);
    Label8->setAccessibleDescription(QStringLiteral("Маршрутов найдено"));
    // Further right than the count's own place, so "нет прямых" does not run into them.
    Label5 = place(new SizedLabel(QStringLiteral("Всего в базе:"), GroupBox2), "Label5", 196, 20);
    Label4 = place(new SizedLabel({}, GroupBox2), "Label4", 278, 20);
    Label4->setAccessibleDescription(QStringLiteral("Всего остановок в базе"));
}

void TMainForm::createPeresadkiLink()
{
    // A child of the window laid over the empty frame, not of the frame: the frame's own
    // labels stay the two it has always had.
    Label12 = place(new LinkLabel(QStringLiteral("Как доехать с пересадкой"), this), "Label12", 167, 275);
    Label12->setToolTip(QStringLiteral("Маршруты с одной или двумя пересадками"));
    Label12->setAccessibleDescription(QStringLiteral("Прямых маршрутов нет; показать, как доехать с пересадкой"));
    Label12->hide();
}

void TMainForm::createAllStopsLink()
{
    // Over the frame, as the journeys link: the frame's own labels stay the two it has always had.
    AllStops = place(new LinkLabel({}, this), "AllStops", 0, 0);
    AllStops->setToolTip(QStringLiteral("Все остановки маршрута в отдельном окне"));
    AllStops->setDescriptions(QStringLiteral("Показать все остановки выбранного маршрута"), {});
    AllStops->hide();
}

void TMainForm::createJokeFrame()
{
    GroupBox3 = place(new QGroupBox(QStringLiteral("Анекдот"), this), "GroupBox3", 152, 384, 329, 105);
    Memo3 = place(new QPlainTextEdit(GroupBox3), "Memo3", 16, 16, 297, 81);
    Memo3->setFrameShape(QFrame::NoFrame);
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo3->setAccessibleName(QStringLiteral("Анекдот"));
    Memo3->setAccessibleDescription(QStringLiteral("В контекстном меню можно выбрать новый анекдот"));
    QFont small = Memo3->font();
    small.setPixelSize(8);
    Memo3->setFont(small);
    // A read-only text gains nothing from taking Tab, and keeping it would trap keyboard users.
    Memo3->setTabChangesFocus(true);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("новый анекдот"));
    N1->setObjectName(QStringLiteral("N1"));
    shareHighlight(PopupMenu1);
    new ReadingText(Memo3, PopupMenu1);
}

void TMainForm::createBottomControls()
{
    Label9 = place(new LinkLabel(QStringLiteral("Справочник маршрутов Воронежа ЗЕЛТА. Страница программы"), this),
                   "Label9", 8, 504);
    Label7 = place(new LinkLabel(QStringLiteral("Обсуждение программы на форуме ") + asWritten(kForumBase)
                                     + QStringLiteral("/ - вопросы/предложения/ошибки"),
                                 this),
                   "Label7", 8, 528);
    Label9->setAccessibleDescription(QStringLiteral("Открыть страницу программы в браузере"));
    Label7->setAccessibleDescription(QStringLiteral("Открыть обсуждение программы на форуме в браузере"));
    Button2 = place(new QPushButton(QStringLiteral("О программе"), this), "Button2", 304, 560, 83, 25);
    Button3 = place(new QPushButton(QStringLiteral("Выход"), this), "Button3", 400, 560, 83, 25);
    Button2->setAccessibleDescription(QStringLiteral("Об авторах и сайте проекта"));
    Button3->setAccessibleDescription(QStringLiteral("Сохранить выбор и закрыть программу"));
    // Return presses the focused button, as Space does; Qt gives that only to dialogs' buttons.
    for (QPushButton *button : {Button1, Button2, Button3})
        button->setAutoDefault(true);
}

void TMainForm::createTrayIcon()
{
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const auto item = [this](const char *name, const QString &text) {
        QAction *action = PopupMenu2->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    N2 = item("N2", QStringLiteral("Показать"));
    N7 = item("N7", QStringLiteral("Свернуть"));
    N3 = PopupMenu2->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    N4 = item("N4", QStringLiteral("О программе"));
    N5 = PopupMenu2->addSeparator();
    N5->setObjectName(QStringLiteral("N5"));
    N6 = item("N6", QStringLiteral("Выход"));
    shareHighlight(PopupMenu2);
    CoolTrayIcon = new ::CoolTrayIcon(this, PopupMenu2);
}

void TMainForm::connectHandlers()
{
    connectHandler(CheckBox1, &QCheckBox::toggled, this, &TMainForm::CheckBox1Click);
    connectHandler(ComboBox1, &StopBox::changed, this, &TMainForm::ComboBox1Change);
    connectHandler(ComboBox2, &StopBox::changed, this, &TMainForm::ComboBox2Change);
    connectHandler(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
    // A click shows the route, and so does every change of the selection: an arrow, Space,
    // assistive technology choosing a row.
    connectHandler(ListBox1, &QListWidget::itemClicked, this, &TMainForm::ListBox1Click);
    connectHandler(ListBox1, &QListWidget::itemSelectionChanged, this, &TMainForm::ListBox1Click);
    connectHandler(number, &LinkLabel::clicked, this, &TMainForm::numberClick);
    connectHandler(Label12, &LinkLabel::clicked, this, &TMainForm::Label12Click);
    connectHandler(AllStops, &LinkLabel::clicked, this, &TMainForm::AllStopsClick);
    connectHandler(Label9, &LinkLabel::clicked, this, &TMainForm::Label9Click);
    connectHandler(Label9, &LinkLabel::mouseMoved, this, &TMainForm::Label9MouseMove);
    connectHandler(Label9, &LinkLabel::mouseLeft, this, &TMainForm::Label9MouseLeave);
    connectHandler(Label7, &LinkLabel::clicked, this, &TMainForm::Label7Click);
    connectHandler(Label7, &LinkLabel::mouseMoved, this, &TMainForm::Label7MouseMove);
    connectHandler(Label7, &LinkLabel::mouseLeft, this, &TMainForm::Label7MouseLeave);
    connectHandler(N1, &QAction::triggered, this, &TMainForm::N1Click);
    connectHandler(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);
    connectHandler(Button3, &QPushButton::clicked, this, &TMainForm::Button3Click);
    connectHandler(N2, &QAction::triggered, this, &TMainForm::N2Click);
    connectHandler(N7, &QAction::triggered, this, &TMainForm::N7Click);
    connectHandler(N4, &QAction::triggered, this, &TMainForm::N4Click);
    connectHandler(N6, &QAction::triggered, this, &TMainForm::N6Click);
}

void TMainForm::setTabOrder()
{
    // The links last, so the keyboard reaches them too; the route link only while it shows a code,
    // the journeys link and the route's stops only while they show.
    const QList<QWidget *> order{ComboBox1, ComboBox2, Button1, Label12,  CheckBox1, Button2, Button3,
                                 Memo3,     ListBox1,  number,  AllStops, Label9,    Label7};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void TMainForm::FormCreate()
{
    if (CheckBox1->isChecked())
        ComboBox2->setEnabled(false);

    const QStringList names = stops::loadShipped(ostanovki);
    m_stopNames->setStringList(names);
    ComboBox1->setSelectedIndex(0);
    ComboBox2->setSelectedIndex(1);

    anekdoty = jokes::shipped();
    showJoke(true);

    Label4->setText(QString::number(ComboBox1->count()));

    readSettings();

    Button1Click();
}

void TMainForm::showJoke(bool atStart)
{
    const int i = m_draw.next(int(anekdoty.size()));
    if (i < 1)
        return;
    // At start the joke is added as a line of the empty memo, so a line break follows it.
    Memo3->setPlainText(atStart ? anekdoty.at(i - 1) + u'\n' : anekdoty.at(i - 1));
}

void TMainForm::readSettings()
{
    // The file is read once for the three keys; each default is the control's state at this moment.
    const settings::Snapshot file(m_settingsPath);
    m_settingsReadable = file.readable();
    CheckBox1->setChecked(file.integer(kSection, QStringLiteral("select")).value_or(CheckBox1->isChecked()) != 0);
    ComboBox1->setSelectedIndex(file.integer(kSection, QStringLiteral("first")).value_or(ComboBox1->selectedIndex()));
    ComboBox2->setSelectedIndex(file.integer(kSection, QStringLiteral("second")).value_or(ComboBox2->selectedIndex()));
}

Choices TMainForm::choices() const
{
    return {CheckBox1->isChecked(), ComboBox1->selectedIndex(), ComboBox2->selectedIndex()};
}

void TMainForm::FormDestroy()
{
    if (!m_settingsReadable)
        throw settings::unableToWrite(m_settingsPath);
    writeChoices(m_settingsPath, choices());
}

// However the window is closed, the settings are written once and the program ends.
bool TMainForm::beginClosing()
{
    if (m_closed)
        return false;
    m_closed = true;
    m_lastChoices.written();
    closePeresadki();
    if (m_routeForm)
        m_routeForm->close();
    hide();
    return true;
}

void TMainForm::writeOnClose()
{
    try {
        FormDestroy();
        m_written = true;
    } catch (...) {
        m_writeFailure = errorbox::describe(std::current_exception());
        throw;
    }
}

void TMainForm::closeForm()
{
    if (!beginClosing())
        return;
    errorbox::guarded([this] { writeOnClose(); });
    emit finished();
}

bool TMainForm::endSession(QString &failure)
{
    if (beginClosing()) {
        try {
            writeOnClose();
        } catch (...) {
            // Told in failure, never in a box: nobody is there to answer it.
        }
        emit finished();
    }
    failure = m_writeFailure;
    return m_written;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    closeForm();
}

void TMainForm::N1Click()
{
    showJoke(false);
    // The menu hands the focus back to the joke, which a screen reader takes without reading it.
    // Said as one line: the lines of a dialogue are heard in turn all the same.
    m_announcement->say(Memo3->toPlainText().simplified());
}

void TMainForm::Button2Click()
{
    // Its button in Russian, as the rest of the window speaks, whatever the toolkit's language.
    messagebox::show(messagebox::Kind::Information, QStringLiteral("О программе"), aboutText(),
                     {kNoticesCaption, [this] { NoticesWindow::present(this); }});
}

void TMainForm::N4Click()
{
    Button2Click();
}

void TMainForm::Button3Click()
{
    closeForm();
}

void TMainForm::N6Click()
{
    closeForm();
}

void TMainForm::N2Click()
{
    CoolTrayIcon->showMainForm();
}

void TMainForm::N7Click()
{
    CoolTrayIcon->hideMainForm();
}

void TMainForm::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        ComboBox2->setEnabled(false);
    } else {
        ComboBox2->setEnabled(true);
        ComboBox2->setSelectedIndex(0);
    }
}

void TMainForm::ComboBox1Change()
{
    if (CheckBox1->isChecked()) {
        ComboBox2->setSelectedIndex(ComboBox1->selectedIndex());
        ComboBox2->update();
    }
}

void TMainForm::ComboBox2Change()
{
    if (CheckBox1->isChecked()) {
        ComboBox1->setSelectedIndex(ComboBox2->selectedIndex());
        ComboBox1->update();
    }
}

void TMainForm::Button1Click()
{
    number->setText({});
    AllStops->hide();
    showInResult({}, false);
    ListBox1->clear();
    closePeresadki();
    Label12->hide();
    try {
        if (CheckBox1->isChecked())
            ComboBox2->setSelectedIndex(ComboBox1->selectedIndex());
        else
            ComboBox2->setEnabled(true);
        ComboBox2->update();
        ComboBox1->update();
        if (tellMissingStop())
            return;
        const QStringList found = CheckBox1->isChecked() ? search::routesOfStop(ostanovki, ComboBox1->selectedIndex())
                                                         : search::commonRoutes(ostanovki, ComboBox1->selectedIndex(),
                                                                                ComboBox2->selectedIndex());
        for (const QString &code : std::as_const(found))
            ListBox1->addCode(code);
        const bool anyFound = ListBox1->count() > 0;
        Label8->setText(anyFound ? QString::number(ListBox1->count()) : QStringLiteral("нет прямых"));
        ListBox1->setAccessibleDescription(anyFound ? kChooseRoute : kNoRoutes);
        m_journeyFrom = ComboBox1->selectedIndex();
        m_journeyTo = ComboBox2->selectedIndex();
        const auto isStop = [this](int i) { return i >= 0 && i < int(m_stopNames->rowCount()); };
        const bool asked = !CheckBox1->isChecked() && !anyFound && isStop(m_journeyFrom) && isStop(m_journeyTo);
        // No link to a window with nothing in it: the frame says so instead.
        const bool joined = asked && hasJourneys(m_journeyFrom, m_journeyTo);
        Label12->setVisible(joined);
        if (asked && !joined)
            descr->setText(kNoJourney);
        // The answer is heard where the rider is, without sending the focus to the list; the link
        // after "нет прямых" and the frame are out of earshot, so the answer tells of them.
        m_announcement->say(anyFound ? Label6->text() + u' ' + Label8->text()
                                     : noDirectHeard(Label8->text(), asked, joined));
    } catch (...) {
        // Find never reports: what was done before the error stays.
    }
}

// A box that holds no stop has nothing to search: Find says so, with the stop the text comes
// nearest to, rather than that no route was found. True when it said so.
bool TMainForm::tellMissingStop()
{
    const auto isStop = [this](const StopBox *box) {
        return box->selectedIndex() >= 0 && box->selectedIndex() < int(m_stopNames->rowCount());
    };
    StopBox *box = !isStop(ComboBox1) ? ComboBox1 : !CheckBox1->isChecked() && !isStop(ComboBox2) ? ComboBox2 : nullptr;
    if (!box)
        return false;
    // A pasted page of text is told by its beginning, so the frame stays readable.
    constexpr int kMostShown = 40;
    const QString typed = box->currentText();
    QString told;
    if (typed.trimmed().isEmpty()) {
        told = QStringLiteral("Выберите остановку");
    } else {
        told = QStringLiteral("Нет остановки «") + (typed.size() > kMostShown ? typed.left(kMostShown) + u'…' : typed)
               + u'»';
        if (const QString guess = box->guess(); !guess.isEmpty())
            told += QStringLiteral(". Может быть, «") + guess + QStringLiteral("»?");
    }
    showInResult(told, true);
    Label8->setText(QStringLiteral("0"));
    ListBox1->setAccessibleDescription(kNoRoutes);
    m_journeyFrom = -1;
    m_journeyTo = -1;
    m_announcement->say(told);
    return true;
}

// The route's terminals stand under its code on one line; what Find tells instead takes the
// code's place too and wraps within the frame, so a long text and its guess are never cut.
void TMainForm::showInResult(const QString &text, bool wrapped)
{
    descr->setWordWrap(wrapped);
    descr->setText(text);
    if (!wrapped) {
        descr->move(16, 44);
        return;
    }
    descr->move(16, 20);
    const int width = GroupBox1->width() - descr->x() - 8;
    descr->resize(width, descr->heightForWidth(width));
}

bool TMainForm::hasJourneys(int from, int to) const
{
    const peresadki::Outcome found = peresadki::Network(ostanovki).journeys(from, to, 1).outcome;
    return found == peresadki::Outcome::OneChange || found == peresadki::Outcome::TwoChanges;
}

void TMainForm::ListBox1Click()
{
    showInResult({}, false);
    number->setText({});
    AllStops->hide();
    try {
        const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
        if (selected.isEmpty())
            return;
        number->setText(selected.first()->text());
        if (const auto description = routeinfo::lookup(number->text()))
            showInResult(*description, false);
        showAllStopsLink();
    } catch (...) {
        // Showing a route never reports.
    }
}

void TMainForm::numberClick()
{
    openWebAddress(routeinfo::routePageAddress(kSiteBase, number->text()));
}

void TMainForm::Label12Click()
{
    closePeresadki();
    // Computed on demand, from the stops of the Find that offered it: nothing at start-up.
    const peresadki::Rows found = peresadki::rows(ostanovki, m_journeyFrom, m_journeyTo);
    m_peresadki = new TPeresadkiForm(found, m_stopNames->stringList(), m_journeyFrom, m_journeyTo, this, &ostanovki);
    connect(m_peresadki, &TPeresadkiForm::routeStopsAsked, this,
            [this](const QString &code) { errorbox::guarded([&] { openRouteStops(code); }); });
    m_peresadki->show();
}

void TMainForm::showAllStopsLink()
{
    const QString code = number->text();
    const int count = int(routeinfo::stopsOfRoute(ostanovki, code).stops.size());
    AllStops->setText(TRouteForm::linkText(count));
    // On number's line, right of the code, whatever its length.
    const QPoint codeAt = number->mapTo(this, QPoint());
    AllStops->move(codeAt.x() + number->width() + 16, codeAt.y());
    AllStops->show();
    // The open window follows the route chosen.
    if (m_routeForm)
        m_routeForm->showRoute(code);
}

void TMainForm::AllStopsClick()
{
    openRouteStops(number->text());
}

void TMainForm::openRouteStops(const QString &code)
{
    if (!m_routeForm) {
        m_routeForm = new TRouteForm(ostanovki, m_stopNames->stringList(), code, this);
        const auto start = [this](int stop, bool second) {
            errorbox::guarded([&] { startFromRouteStop(stop, second); });
        };
        connect(m_routeForm, &TRouteForm::fromStop, this, [start](int stop) { start(stop, false); });
        connect(m_routeForm, &TRouteForm::toStop, this, [start](int stop) { start(stop, true); });
    } else {
        m_routeForm->showRoute(code);
    }
    m_routeForm->show();
    m_routeForm->raise();
    m_routeForm->activateWindow();
}

// As the rider would: pick the stop in its box (two-stop mode first for the second), then "Найти".
void TMainForm::startFromRouteStop(int stop, bool second)
{
    if (second) {
        CheckBox1->setChecked(false);  // its toggled signal runs CheckBox1Click, as a click does
        ComboBox2->setSelectedIndex(stop);
        ComboBox2Change();
    } else {
        ComboBox1->setSelectedIndex(stop);
        ComboBox1Change();
    }
    Button1Click();
}

void TMainForm::closePeresadki()
{
    if (m_peresadki)
        m_peresadki->close();
}

void TMainForm::Label9Click()
{
    openWebAddress(kSiteBase + QStringLiteral("/soft/"));
}

void TMainForm::Label7Click()
{
    openWebAddress(kForumBase + QStringLiteral("/index.php?showtopic=4355"));
}

void TMainForm::Label9MouseMove()
{
    Label9->setColor(LinkLabel::kHover);
}

void TMainForm::Label9MouseLeave()
{
    Label9->setColor(LinkLabel::kNormal);
}

void TMainForm::Label7MouseMove()
{
    Label7->setColor(LinkLabel::kHover);
}

void TMainForm::Label7MouseLeave()
{
    Label7->setColor(LinkLabel::kNormal);
}
