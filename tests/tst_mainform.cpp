// Drives the real main window on the offscreen platform.
#include "errorbox.h"
#include "linklabel.h"
#include "messagebox.h"
#include "resultlist.h"
#include "routeinfo.h"
#include "search.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tmainform.h"

#include "buildconfig.h"
#include "typing.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCompleter>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QStyle>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

// Whether the box's list of matches is on the screen.
bool matchListShown(const StopBox *box)
{
    // False when the box has no completer; otherwise whether the completer's popup is on screen.
    const auto *completer = box->findChild<QCompleter *>();
    return completer && completer->popup()->isVisible();
}

// The rows of the box's list of matches.
QStringList matchRows(const StopBox *box)
{
    // Assumes the box has a completer. Reads column 0 of the popup's own model, the rows as they
    // are shown.
    const QAbstractItemModel *model = box->findChild<QCompleter *>()->popup()->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data().toString());
    return rows;
}

// The name of stop 0, the stop selected at start.
const QString kFirstStop = u"15 квартал (ТЦ Московский проспект)"_qs;

// Counts the times a widget comes into view.
class ShowCounter : public QObject
{
public:
    // The filter counts Show events and returns false, so the widget still gets every event.
    // Destroying the counter removes the filter.
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++count;
        return false;
    }
};

// Where a caption's text does not fit its control, empty if it does: the text whole inside the
// control, the control inside its parent, and clear of every other captioned control beside it.
QStringList misfits(QWidget *window)
{
    // One measured caption: the control, the room its text needs, and the area others must keep
    // clear of.
    struct Caption {
        QWidget *widget;
        QSize needed;
        QRect area;  // what others must keep clear of: a frame's title, not the room inside it
    };
    QList<Caption> captions;
    // Only widgets visible within the window are measured, so controls shown only in some states
    // are skipped until they appear.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QFontMetrics fm = w->fontMetrics();
        const QStyle *style = w->style();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty())
                continue;
            // A wrapping label needs its full height at its current width; any other label needs
            // its size hint.
            captions.append(
                {w, label->wordWrap() ? QSize(w->width(), label->heightForWidth(w->width())) : label->sizeHint(),
                 w->geometry()});
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            // A check box needs its indicator, the spacing after it and its text width, all on one
            // line.
            const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
                                  + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
            captions.append({w, QSize(indicator + fm.horizontalAdvance(box->text()), fm.height()), w->geometry()});
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            // A push button needs its margin on both sides plus the width of its text.
            const int margin = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
            captions.append({w, QSize(margin + fm.horizontalAdvance(button->text()), fm.height()), w->geometry()});
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            // A group box is measured by its title alone, with two average characters of room.
            // Only that strip at its top left counts when overlaps are checked.
            const QSize title(fm.horizontalAdvance(group->title()) + 2 * fm.averageCharWidth(), fm.height());
            captions.append({w, title, QRect(w->pos(), title)});
        }
    }
    QStringList found;
    const auto name = [](const QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    // Three checks per caption: its text fits its own geometry, it lies inside its parent's rect,
    // and it clears its captioned siblings.
    for (const Caption &c : std::as_const(captions)) {
        const QRect place = c.widget->geometry();
        if (c.needed.width() > place.width() || c.needed.height() > place.height())
            found.append(u"%1: text of %2x%3 in %4x%5"_qs.arg(name(c.widget))
                             .arg(c.needed.width())
                             .arg(c.needed.height())
                             .arg(place.width())
                             .arg(place.height()));
        if (!c.widget->parentWidget()->rect().contains(place))
            found.append(u"%1: outside %2"_qs.arg(name(c.widget), name(c.widget->parentWidget())));
        for (const Caption &other : std::as_const(captions)) {
            // Only controls with the same parent are compared, and each pair only once, in name
            // order, so one overlap gives one report.
            if (other.widget != c.widget && other.widget->parentWidget() == c.widget->parentWidget()
                && name(c.widget) < name(other.widget) && c.area.intersects(other.area))
                found.append(u"%1 runs into %2"_qs.arg(name(c.widget), name(other.widget)));
        }
    }
    return found;
}

QString accessibleDescription(QWidget *widget)
{
    // Assumes the widget has an accessible interface.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

void clickRow(ResultList *list, int row)
{
    // Clicks the centre of the row's rectangle in viewport coordinates. The row must be in view
    // for the click to land on it.
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

// No slot here calls start. Each one begins on a window whose start-up Find has already run, which
// is what firstStart checks.
class TestMainForm : public StartedWindowTest
{
    Q_OBJECT

private slots:

    void firstStart();
    void typingCompletesAndBackspaceClears();
    void typingIgnoresCaseAndShowsTheStopsSpelling();
    void returnTakesTheStopMeant_data();
    void returnTakesTheStopMeant();
    void escapeKeepsTheTypedText();
    void nonsenseIsNoStop_data();
    void nonsenseIsNoStop();
    void findWithTheListOpen();
    void missingStopWrapsInTheFrame();
    void typedTextKeepsItsCase_data();
    void typedTextKeepsItsCase();
    void pickingFollowsInSingleStopModeWithoutSearching();
    void programmaticSelectionRaisesNoChange();
    void textSetFromOutsideSelects_data();
    void textSetFromOutsideSelects();
    void textSetFromOutsideIsFound();
    void fullNameSetFromOutsideSelectsItsOwnStop();
    void modeSwitching();
    void twoStopFind_data();
    void twoStopFind();
    void findWithoutSelectedStop_data();
    void findWithoutSelectedStop();

    void routeClickShowsDescription_data();
    void routeClickShowsDescription();
    void keyboardMoveShowsRoute();
    void captionsFitTheirPlaces();
    void accessibleSelectionShowsRoute();
    void findEmptiesTheRoute();
    void numberOpensRoutePage();
    void linksOpenAndLightUp();

    void screenReaderNames_data();
    void screenReaderNames();
    void stopBoxesAreLabelled();
    void labelsReadTheirTextEvenEmpty();
    void linksAreLinks_data();
    void linksAreLinks();
    void tabOrder_data();
    void tabOrder();
    void linksOpenByKeyboardOnce_data();
    void linksOpenByKeyboardOnce();
    void focusedLinkShowsAFrame();
    void oneActivationOpensOnePage_data();
    void oneActivationOpensOnePage();

    void findIsHeardWhereTheFocusIs_data();
    void findIsHeardWhereTheFocusIs();
    void answerAtStartIsHeardOnceActive();
    void rowsTellTheirTerminals();
    void keyboardShowsEveryRoute_data();
    void keyboardShowsEveryRoute();
    void descriptionsSayTheState();
    void eachTypedKeyIsOneTextChange_data();
    void eachTypedKeyIsOneTextChange();

    void startSelectsTheFirstBoxsText();
    void keyFocusSelectsTheWholeText_data();
    void keyFocusSelectsTheWholeText();
    void clickFocusSelectsTheWholeText();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();

    void windowReadsAsAFrame();
    void jokeReadByItsCaret();
    void jokeMenuOpensByKeyAtItsItem_data();
    void jokeMenuOpensByKeyAtItsItem();
    void messageBoxesCloseByReturn_data();
    void messageBoxesCloseByReturn();
};

void TestMainForm::firstStart()
{
    QCOMPARE(form->windowTitle(), u"ЗЕЛТА Воронеж"_qs);
    // The fixed pixel size the layout is built for.
    QCOMPARE(form->size(), QSize(491, 593));
    QVERIFY(form->CheckBox1->isChecked());
    QVERIFY(!form->ComboBox2->isEnabled());
    // Both boxes list the same 290 stops in the same order, and Label4 shows that count.
    QCOMPARE(form->ComboBox1->count(), 290);
    QCOMPARE(form->ComboBox2->count(), 290);
    for (int i = 0; i < form->ComboBox1->count(); ++i)
        QCOMPARE(form->ComboBox2->itemText(i), form->ComboBox1->itemText(i));
    QCOMPARE(form->ComboBox1->selectedIndex(), 0);
    QCOMPARE(form->ComboBox1->currentText(), kFirstStop);
    QCOMPARE(form->ComboBox2->selectedIndex(), 0);  // the start-up Find copied the first box
    QCOMPARE(form->ComboBox2->currentText(), kFirstStop);
    // The ten routes of the first stop, in list order; the count label below agrees with them.
    QCOMPARE(form->ListBox1->codes(), (QStringList{u"16в"_qs, u"36"_qs, u"47"_qs, u"49"_qs, u"49б"_qs, u"50а"_qs,
                                                   u"80"_qs, u"85"_qs, u"95"_qs, u"9ка"_qs}));
    // No row is chosen after start, so number and descr stay empty.
    QVERIFY(form->ListBox1->selectedItems().isEmpty());
    QCOMPARE(form->Label8->text(), u"10"_qs);
    QCOMPARE(form->Label4->text(), u"290"_qs);
    QCOMPARE(form->number->text(), QString());
    QCOMPARE(form->descr->text(), QString());
}

void TestMainForm::typingCompletesAndBackspaceClears()
{
    QSignalSpy changes(form->ComboBox1, &StopBox::changed);
    // Selecting all first makes the first typed letter replace the stop name.
    form->ComboBox1->lineEdit()->selectAll();
    typeText(form->ComboBox1, u"Бах"_qs);
    // Three typed letters raise changed three times.
    QCOMPARE(changes.count(), 3);
    QCOMPARE(form->ComboBox1->currentText(), u"Бахметьева"_qs);
    // The completed tail stays selected, so the next letter typed replaces it.
    QCOMPARE(form->ComboBox1->lineEdit()->selectedText(), u"метьева"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), stop(u"Бахметьева"_qs));
    QCOMPARE(form->ComboBox2->selectedIndex(), stop(u"Бахметьева"_qs));  // single-stop mode follows at once
    QCOMPARE(form->ComboBox2->currentText(), u"Бахметьева"_qs);

    // Backspace removes the completed part and does not complete again.
    QTest::keyClick(form->ComboBox1, Qt::Key_Backspace);
    // Backspace deletes only the selected tail. That is one change, the text goes back to what was
    // typed, and no stop is selected in either box.
    QCOMPARE(changes.count(), 4);
    QCOMPARE(form->ComboBox1->currentText(), u"Бах"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QCOMPARE(form->ComboBox2->selectedIndex(), -1);

    // Typing on completes again; a letter no name continues with leaves no stop.
    typeText(form->ComboBox1, u"м"_qs);
    // м continues Бахметьева, so the name completes again.
    QCOMPARE(form->ComboBox1->currentText(), u"Бахметьева"_qs);
    typeText(form->ComboBox1, u"ы"_qs);
    // No name goes on with ы, so the text stays as typed and no stop is selected. The count
    // reaches 6: three letters, Backspace, м and ы.
    QCOMPARE(form->ComboBox1->currentText(), u"Бахмы"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QCOMPARE(changes.count(), 6);
}

void TestMainForm::typingIgnoresCaseAndShowsTheStopsSpelling()
{
    form->ComboBox1->lineEdit()->selectAll();
    // Typed in capitals, with a space and a lower-case з; the stop's own spelling replaces the
    // typed text.
    typeText(form->ComboBox1, u"ПЛ. з"_qs);
    QCOMPARE(form->ComboBox1->currentText(), u"пл. Заставы"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), stop(u"пл. Заставы"_qs));
    // The first name in table order wins: "Беговая" comes before "Беговая (после ...)".
    form->ComboBox1->lineEdit()->selectAll();
    typeText(form->ComboBox1, u"бег"_qs);
    QCOMPARE(form->ComboBox1->currentText(), u"Беговая"_qs);
}

// Each typed text first completes to no stop, which the test checks. Return then resolves it
// through a looser match to the stop meant.
void TestMainForm::returnTakesTheStopMeant_data()
{
    QTest::addColumn<bool>("singleStop");
    QTest::addColumn<bool>("secondBox");  // typed into ComboBox2 (two-stop mode)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("meant");

    const QString berezka = u"Ателье \"Березка\" (Пешестрелецкая)"_qs;
    QTest::newRow("a word inside the name") << true << false << u"Пешестрелецкая"_qs << berezka;
    QTest::newRow("words in any order") << true << false << u"березка пешестр"_qs << berezka;
    QTest::newRow("a word inside the name, in capitals") << true << false << u"БРНО"_qs << u"Гостиница \"БРНО\""_qs;
    // The same name typed with the Latin keyboard layout active.
    QTest::newRow("the Latin layout") << true << false << u",f[vtnmtdf"_qs << u"Бахметьева"_qs;
    QTest::newRow("Latin letters") << true << false << u"bakhmeteva"_qs << u"Бахметьева"_qs;
    QTest::newRow("Latin letters, another scheme") << true << false << u"bahmetjeva"_qs << u"Бахметьева"_qs;
    QTest::newRow("Latin c for ц") << true << false << u"cirk"_qs << u"Цирк"_qs;
    QTest::newRow("Latin ts for ц") << true << false << u"tsirk"_qs << u"Цирк"_qs;
    QTest::newRow("a slash read as nothing") << true << false << u"жд"_qs << u"Ж/Д техникум"_qs;
    QTest::newRow("a slip") << true << false << u"Бахметева"_qs << u"Бахметьева"_qs;
    // Words around the name, route number 36 among them, are passed over.
    QTest::newRow("words around the name") << true << false << u"ост. Кольцовская 36"_qs << u"Кольцовская"_qs;
    QTest::newRow("the name declined") << true << false << u"от Шинного завода"_qs << u"Шинный завод"_qs;
    QTest::newRow("a long form of the name's short one")
        << true << false << u"Дом культуры Кирова"_qs << u"ДК Кирова"_qs;
    QTest::newRow("a number in words") << true << false << u"пятого декабря"_qs << u"5 декабря"_qs;
    QTest::newRow("ISO 9 Latin") << true << false << u"Šiškova"_qs << u"Шишкова"_qs;
    // In two-stop mode the second box is enabled and takes typing.
    QTest::newRow("two stops, the second box, a contraction")
        << false << true << u"к/т Спартак"_qs << u"Кинотеатр \"Спартак\""_qs;
    QTest::newRow("two stops, the first box") << false << false << u"bakhmeteva"_qs << u"Бахметьева"_qs;
    QTest::newRow("two stops, the second box") << false << true << u"Пешестрелецкая"_qs << berezka;
}

void TestMainForm::returnTakesTheStopMeant()
{
    QFETCH(bool, singleStop);
    QFETCH(bool, secondBox);
    QFETCH(QString, typed);
    QFETCH(QString, meant);
    form->CheckBox1->setChecked(singleStop);
    StopBox *box = secondBox ? form->ComboBox2 : form->ComboBox1;
    StopBox *other = secondBox ? form->ComboBox1 : form->ComboBox2;
    // Remembered so the test can check that the other box does not move in two-stop mode.
    const int otherBefore = other->selectedIndex();
    box->setFocus();
    box->lineEdit()->selectAll();
    QSignalSpy changes(box, &StopBox::changed);
    typeText(box, typed);
    // Typing alone must have picked nothing, or Return would have nothing to resolve.
    QCOMPARE(box->selectedIndex(), -1);
    // Only the changes Return raises are counted from here on.
    changes.clear();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->selectedIndex(), stop(meant));
    QCOMPARE(box->currentText(), meant);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(other->selectedIndex(), singleStop ? stop(meant) : otherBefore);  // single-stop mode follows
    // Return also closes the list of matches.
    QVERIFY(!matchListShown(box));

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // In single-stop mode the count must equal search::routesOfStop for that stop over the form's
    // stop table.
    if (singleStop)
        QCOMPARE(form->Label8->text(), QString::number(search::routesOfStop(form->ostanovki, stop(meant)).size()));
    else
        QVERIFY(form->Label8->text() != u"0"_qs);  // a stop in each box: a search, not a message
}

void TestMainForm::escapeKeepsTheTypedText()
{
    form->ComboBox1->setFocus();
    form->ComboBox1->lineEdit()->selectAll();
    typeText(form->ComboBox1, u"пешестр"_qs);
    QVERIFY(matchListShown(form->ComboBox1));
    // Escape closes the list and nothing else.
    QTest::keyClick(form->ComboBox1, Qt::Key_Escape);
    QVERIFY(!matchListShown(form->ComboBox1));
    QCOMPARE(form->ComboBox1->currentText(), u"пешестр"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QCOMPARE(form->ComboBox2->selectedIndex(), -1);
    // Find with no stop selected: the count reads 0, and descr names the typed text together with
    // a guess, the stop whose name holds Пешестрелецкая.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Label8->text(), u"0"_qs);
    QCOMPARE(form->descr->text(), u"Нет остановки «пешестр». Может быть, «Ателье \"Березка\" (Пешестрелецкая)»?"_qs);
}

// Rows where nothing comes near enough for any guess.
void TestMainForm::nonsenseIsNoStop_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("a run of one letter") << u"ааааааа"_qs;
    QTest::newRow("a run of a vowel that begins names") << u"оооооо"_qs;
    QTest::newRow("hard signs") << u"ъъъъ"_qs;
    QTest::newRow("signs only") << u"!!!!"_qs;
    QTest::newRow("only words riders add") << u"остановка у"_qs;
}

// Nonsense no stop matches: the list says so, Return takes nothing, and Find names no guess.
void TestMainForm::nonsenseIsNoStop()
{
    QFETCH(QString, typed);
    form->CheckBox1->setChecked(true);
    form->ComboBox1->setFocus();
    form->ComboBox1->lineEdit()->selectAll();
    typeText(form->ComboBox1, typed);
    // The list opens even so, holding only its no-match row.
    QVERIFY(matchListShown(form->ComboBox1));
    QCOMPARE(matchRows(form->ComboBox1), QStringList{StopBox::noMatchText()});
    QTest::keyClick(form->ComboBox1, Qt::Key_Return);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QCOMPARE(form->ComboBox1->currentText(), typed);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->ListBox1->count(), 0);
    // No guess follows the typed text.
    QCOMPARE(form->descr->text(), u"Нет остановки «%1»"_qs.arg(typed));
}

// The longest answer, a cut text and a long guess, wraps within the "Результат" frame, whole.
void TestMainForm::missingStopWrapsInTheFrame()
{
    form->CheckBox1->setChecked(true);
    // Over 40 characters long, so the told text keeps its first 40 and adds an ellipsis.
    const QString typed = u"Беговая после остановки Геологоразведкаа в сторону центра"_qs;
    form->ComboBox1->setFocus();
    form->ComboBox1->lineEdit()->selectAll();
    QGuiApplication::clipboard()->setText(typed);
    // The text is pasted in one step with Ctrl+V.
    QTest::keyClick(form->ComboBox1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const QString told = form->descr->text();
    QVERIFY2(told.startsWith(u"Нет остановки «%1…». Может быть, «"_qs.arg(typed.left(40))), qPrintable(told));
    QVERIFY(told.endsWith(u"»?"));
    const QRect room = form->GroupBox1->contentsRect();
    const QRect shown = form->descr->geometry();
    QVERIFY2(room.contains(shown),
             qPrintable(u"%1,%2 %3x%4"_qs.arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    // Wrapped, the text needs no more height than it was given.
    QVERIFY(form->descr->wordWrap());
    // At its current width, the wrapped text needs no more height than the label has, so no line
    // is cut off.
    QVERIFY(form->descr->heightForWidth(shown.width()) <= shown.height());
    QVERIFY(form->descr->fontMetrics().horizontalAdvance(told) > shown.width());  // so it did wrap

    // A route chosen afterwards shows its terminals on their line again.
    form->ComboBox1->setSelectedIndex(stop(u"Цирк"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    clickRow(form->ListBox1, 0);
    QVERIFY(!form->number->text().isEmpty());
    QVERIFY(!form->descr->text().isEmpty());
    QVERIFY(!form->descr->wordWrap());
    QVERIFY(!form->descr->geometry().intersects(form->number->geometry()));
    QVERIFY(form->descr->width() >= form->descr->sizeHint().width());
}

// The click on "Найти" is not spent on closing the list; the list goes with the focus.
void TestMainForm::findWithTheListOpen()
{
    form->ComboBox1->setFocus();
    form->ComboBox1->lineEdit()->selectAll();
    // Щщщщ opens the list with its no-match row.
    typeText(form->ComboBox1, u"Щщщщ"_qs);
    QVERIFY(matchListShown(form->ComboBox1));
    // One click must both close the list and run Find.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(!matchListShown(form->ComboBox1));
    QVERIFY(!form->ComboBox1->hasFocus());
    QCOMPARE(form->Label8->text(), u"0"_qs);
    QCOMPARE(form->descr->text(), u"Нет остановки «Щщщщ»"_qs);
}

void TestMainForm::typedTextKeepsItsCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Each first passes through a completion whose letters differ in case.
    QTest::newRow("lower case past a name in capitals") << u"водмашоборудован"_qs << u"водмашоборудован"_qs;
    QTest::newRow("capitals past a name in lower case") << u"БРНО"_qs << u"БРНО"_qs;
    // A whole name typed in lower case ends completed, spelled as the stop spells it.
    QTest::newRow("a completed name takes its spelling") << u"бахметьева"_qs << u"Бахметьева"_qs;
}

void TestMainForm::typedTextKeepsItsCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    form->ComboBox1->setFocus();
    form->ComboBox1->lineEdit()->selectAll();
    typeText(form->ComboBox1, typed);
    QCOMPARE(form->ComboBox1->currentText(), shown);
}

void TestMainForm::pickingFollowsInSingleStopModeWithoutSearching()
{
    const QStringList before = form->ListBox1->codes();
    QSignalSpy changes(form->ComboBox1, &StopBox::changed);
    form->ComboBox1->setFocus();
    QTest::keyClick(form->ComboBox1, Qt::Key_Down);  // the user steps to the next stop
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form->ComboBox1->selectedIndex(), 1);
    // The second box follows in single-stop mode.
    QCOMPARE(form->ComboBox2->selectedIndex(), 1);
    QCOMPARE(form->ComboBox2->currentText(), u"17 квартал"_qs);
    QCOMPARE(form->ListBox1->codes(), before);  // nothing searched until "Найти"
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Only Find fills the list: 16 routes for stop 1.
    QCOMPARE(form->ListBox1->count(), 16);
    QCOMPARE(form->Label8->text(), u"16"_qs);
}

void TestMainForm::programmaticSelectionRaisesNoChange()
{
    QSignalSpy first(form->ComboBox1, &StopBox::changed);
    QSignalSpy second(form->ComboBox2, &StopBox::changed);
    // None of these four calls raises changed, in either box.
    form->ComboBox1->setSelectedIndex(5);
    form->ComboBox2->setSelectedIndex(7);
    form->ComboBox1->setSelectedIndex(-1);
    // After -1 and then 100000 the box has no stop: an index outside the table selects nothing.
    form->ComboBox1->setSelectedIndex(100000);
    QCOMPARE(first.count(), 0);
    QCOMPARE(second.count(), 0);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    // The disabled second box still shows item 7's text.
    QCOMPARE(form->ComboBox2->currentText(), form->ComboBox2->itemText(7));
}

// The routes an accessibility tool takes into a stop box's edit.
enum class Route { Replace, Insert, Delete, Value };

void TestMainForm::textSetFromOutsideSelects_data()
{
    QTest::addColumn<QString>("before");  // the selected stop, or the typed text when no stop matches it
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("end");  // for Replace and Delete
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("selected");  // empty: no stop
    // The part of the edit left selected, either the completed tail or nothing.
    QTest::addColumn<QString>("highlighted");

    const QString first = kFirstStop;
    // all is the length of the first stop's name, so replacing 0 to all replaces the whole text.
    const int all = int(first.size());
    QTest::newRow("full name replaces the text")
        << first << Route::Replace << 0 << all << u"17 квартал"_qs << u"17 квартал"_qs << u"17 квартал"_qs << QString();
    QTest::newRow("full name as the value")
        << first << Route::Value << 0 << 0 << u"Мира"_qs << u"Мира"_qs << u"Мира"_qs << QString();
    QTest::newRow("full name in other letter case")
        << first << Route::Replace << 0 << all << u"МИРА"_qs << u"Мира"_qs << u"Мира"_qs << QString();
    QTest::newRow("first letters complete")
        << first << Route::Replace << 0 << all << u"бах"_qs << u"Бахметьева"_qs << u"Бахметьева"_qs << u"метьева"_qs;
    // Inserting а at 1 into Бх gives Бах, which completes to Бахметьева with метьева selected,
    // just as typing would.
    QTest::newRow("inserted into a typed text complete")
        << u"Бх"_qs << Route::Insert << 1 << 0 << u"а"_qs << u"Бахметьева"_qs << u"Бахметьева"_qs << u"метьева"_qs;
    QTest::newRow("no name begins so") << first << Route::Replace << 0 << all << u"Щщщ"_qs << u"Щщщ"_qs << QString()
                                       << QString();
    // Deleting 3 to 10 of Бахметьева leaves Бах, which is not completed again: no stop is selected
    // and nothing is highlighted.
    QTest::newRow("deleting the end does not complete again")
        << u"Бахметьева"_qs << Route::Delete << 3 << 10 << QString() << u"Бах"_qs << QString() << QString();
    const QString longer = u"Беговая (после ост. Геологоразведка)"_qs;
    // Deleting from 7 to the end of the longer name leaves Беговая, itself a full name, so that
    // stop is selected.
    QTest::newRow("deleting to a full name selects it") << longer << Route::Delete << 7 << int(longer.size())
                                                        << QString() << u"Беговая"_qs << u"Беговая"_qs << QString();
    QTest::newRow("deleting everything") << first << Route::Delete << 0 << all << QString() << QString() << QString()
                                         << QString();
}

void TestMainForm::textSetFromOutsideSelects()
{
    QFETCH(QString, before);
    QFETCH(Route, route);
    QFETCH(int, offset);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, selected);
    QFETCH(QString, highlighted);
    StopBox *box = form->ComboBox1;
    // A before that names a stop is selected directly. Anything else is typed and must match no
    // stop.
    if (stop(before) >= 0) {
        box->setSelectedIndex(stop(before));
    } else {
        box->lineEdit()->selectAll();
        typeText(box, before);
        QCOMPARE(box->selectedIndex(), -1);
    }
    QSignalSpy changes(box, &StopBox::changed);

    // The tool reaches the edit as a child of the box, as it finds it in the tree.
    QAccessibleInterface *boxIface = QAccessible::queryAccessibleInterface(box);
    QAccessibleInterface *edit = boxIface->child(1);
    QVERIFY(edit);
    // Child 1 must be the line edit itself, not some other part of the box.
    QCOMPARE(edit->object(), box->lineEdit());
    // Every route except Value goes through the editable text interface.
    QAccessibleEditableTextInterface *editable = edit->editableTextInterface();
    QVERIFY(editable);
    switch (route) {
    case Route::Replace:
        editable->replaceText(offset, end, text);
        break;
    case Route::Insert:
        editable->insertText(offset, text);
        break;
    case Route::Delete:
        editable->deleteText(offset, end);
        break;
    case Route::Value:
        // Value sets the whole text at once through the interface's setText.
        edit->setText(QAccessible::Value, text);
        break;
    }

    QCOMPARE(box->currentText(), shown);
    QCOMPARE(box->selectedIndex(), selected.isEmpty() ? -1 : stop(selected));
    QCOMPARE(box->lineEdit()->selectedText(), highlighted);
    // The accessible text must agree with the edit, completed part included.
    QCOMPARE(edit->textInterface()->text(0, edit->textInterface()->characterCount()), shown);
    // Each route is one change, however many edits happen inside it.
    QCOMPARE(changes.count(), 1);
    // Single-stop mode: the second box follows, as after typing.
    QCOMPARE(form->ComboBox2->selectedIndex(), box->selectedIndex());
}

// Find, pressed through its action too, searches the stop the box shows.
void TestMainForm::textSetFromOutsideIsFound()
{
    // Two-stop mode, with the second box on Баррикадная.
    form->CheckBox1->setChecked(false);
    form->ComboBox2->setSelectedIndex(stop(u"Баррикадная"_qs));
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(form->ComboBox1->lineEdit());
    // The first box's whole text is replaced through its accessible interface.
    edit->editableTextInterface()->replaceText(0, edit->textInterface()->characterCount(), u"Волгоградская"_qs);
    QAccessibleInterface *find = QAccessible::queryAccessibleInterface(form->Button1);
    find->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The action clicks as the button's own shortcut does: pressed now, released shortly after.
    QTRY_COMPARE(form->ListBox1->codes(),
                 (QStringList{u"136в"_qs, u"2н"_qs, u"3б"_qs, u"41"_qs, u"6"_qs, u"6м"_qs, u"91"_qs}));
}

// A name that begins another, earlier name still selects its own stop when set whole.
void TestMainForm::fullNameSetFromOutsideSelectsItsOwnStop()
{
    // A model of its own with three names, where Беговая at index 1 begins the name at index 0.
    QStringListModel names({u"Беговая (после моста)"_qs, u"Беговая"_qs, u"Мира"_qs});
    StopBox box(&names);
    box.setSelectedIndex(2);
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(box.lineEdit());
    edit->setText(QAccessible::Value, u"Беговая"_qs);
    // Set whole, Беговая selects index 1, although index 0 comes first and begins with it.
    QCOMPARE(box.selectedIndex(), 1);
    box.setSelectedIndex(2);
    edit->setText(QAccessible::Value, u"Бег"_qs);
    // A prefix alone completes to the first name in order, index 0.
    QCOMPARE(box.selectedIndex(), 0);
    QCOMPARE(box.currentText(), u"Беговая (после моста)"_qs);
}

void TestMainForm::modeSwitching()
{
    const QStringList before = form->ListBox1->codes();
    form->ComboBox1->setSelectedIndex(stop(u"Мира"_qs));
    // A real mouse click inside the check box unchecks it.
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(!form->CheckBox1->isChecked());
    QVERIFY(form->ComboBox2->isEnabled());
    // Unchecked, the second box is enabled but keeps its stop 0 instead of copying Мира.
    QCOMPARE(form->ComboBox2->selectedIndex(), 0);
    QCOMPARE(form->ComboBox2->currentText(), kFirstStop);
    QCOMPARE(form->ListBox1->codes(), before);  // switching does not search

    // Setting the state it already has raises nothing: the box stays where it is.
    form->ComboBox2->setSelectedIndex(9);
    form->CheckBox1->setChecked(false);
    QCOMPARE(form->ComboBox2->selectedIndex(), 9);

    // In two-stop mode the boxes are independent.
    form->ComboBox1->setFocus();
    QTest::keyClick(form->ComboBox1, Qt::Key_Down);
    QCOMPARE(form->ComboBox2->selectedIndex(), 9);

    // Checking again disables the second box and leaves it until the next change or Find.
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(form->CheckBox1->isChecked());
    QVERIFY(!form->ComboBox2->isEnabled());
    QCOMPARE(form->ComboBox2->selectedIndex(), 9);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Find copies the first box's stop into the second.
    QCOMPARE(form->ComboBox2->selectedIndex(), form->ComboBox1->selectedIndex());
}

void TestMainForm::twoStopFind_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("count");

    // Бахметьева and Мира share 12а twice, so it is listed twice and the count is 2.
    QTest::newRow("a code twice on one line") << u"Бахметьева"_qs << u"Мира"_qs << QStringList(2, u"12а"_qs) << u"2"_qs;
    // No common route: the list is empty, and the words нет прямых stand where the number would.
    QTest::newRow("no direct route") << u"Бахметьева"_qs << u"Репное"_qs << QStringList{} << u"нет прямых"_qs;
    QTest::newRow("trailing space does not match")
        << u"Волгоградская"_qs << u"Баррикадная"_qs
        << QStringList{u"136в"_qs, u"2н"_qs, u"3б"_qs, u"41"_qs, u"6"_qs, u"6м"_qs, u"91"_qs} << u"7"_qs;
    // With the same stop twice, a code found n times at the stop is listed n×n times. 12а is found
    // twice at Мира (the single-stop Find for Мира lists it twice), so here it comes 4 times, and
    // the list holds 4 + 6 = 10 rows.
    QTest::newRow("same stop twice: repeats squared")
        << u"Мира"_qs << u"Мира"_qs << QStringList{u"12а"_qs, u"12а"_qs, u"12а"_qs, u"12а"_qs, u"49б"_qs,
                                                   u"49м"_qs, u"67"_qs,  u"68"_qs,  u"76а"_qs, u"8"_qs}
        << u"10"_qs;
}

void TestMainForm::twoStopFind()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QStringList, codes);
    QFETCH(QString, count);
    chooseTwoStops(a, b);
    QCOMPARE(form->ListBox1->codes(), codes);
    QCOMPARE(form->Label8->text(), count);
    QVERIFY(!form->Label8->geometry().intersects(form->Label5->geometry()));  // "нет прямых" fits
    // No route is chosen after Find.
    QVERIFY(form->ListBox1->selectedItems().isEmpty());
    QVERIFY(form->ComboBox2->isEnabled());
}

void TestMainForm::findWithoutSelectedStop_data()
{
    QTest::addColumn<bool>("singleStop");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("told");  // in the "Результат" frame

    QTest::newRow("single stop, no match") << true << u"Щщщ"_qs << u"Нет остановки «Щщщ»"_qs;
    QTest::newRow("two stops, no match") << false << u"Щщщ"_qs << u"Нет остановки «Щщщ»"_qs;
    // Ten thousand Б: the paste is cut to the edit's maxLength, and the told text quotes only the
    // first 40 characters with an ellipsis.
    QTest::newRow("single stop, 10000 characters")
        << true << QString(10000, u'Б') << u"Нет остановки «%1…»"_qs.arg(QString(40, u'Б'));
    // Emptied text in two-stop mode asks the user to choose a stop instead of naming a missing
    // one.
    QTest::newRow("two stops, text emptied") << false << QString() << u"Выберите остановку"_qs;
    QTest::newRow("single stop, a guess at a looser reach")
        << true << u"масолвак"_qs << u"Нет остановки «масолвак». Может быть, «Масловка»?"_qs;
    QTest::newRow("two stops, a guess at a looser reach")
        << false << u"масолвак"_qs << u"Нет остановки «масолвак». Может быть, «Масловка»?"_qs;
}

void TestMainForm::findWithoutSelectedStop()
{
    QFETCH(bool, singleStop);
    QFETCH(QString, typed);
    form->activateWindow();  // so that what Find says is heard
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->CheckBox1->setChecked(singleStop);
    QLineEdit *edit = form->ComboBox1->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // Empty typed text: Delete clears the selected name.
    if (typed.isEmpty()) {
        QTest::keyClick(form->ComboBox1, Qt::Key_Delete);
    } else {
        // Pasted, as a user would bring in a long text.
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(form->ComboBox1, Qt::Key_V, Qt::ControlModifier);
        // The paste is cut at maxLength: a 10000-character text arrives as maxLength characters
        // when that is shorter.
        QCOMPARE(edit->text().size(), qMin(typed.size(), qsizetype(edit->maxLength())));
    }
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->ListBox1->count(), 0);
    QCOMPARE(form->Label8->text(), u"0"_qs);
    QFETCH(QString, told);
    QCOMPARE(form->descr->text(), told);
    // Label12 stays hidden when no stop is selected.
    QVERIFY(!form->Label12->isVisible());
    // Heard as shown, never as "нет прямых".
    const auto *heard = form->findChild<QWidget *>(u"Announcement"_qs);
    // The Announcement widget is visible and carries the told text as its accessible name.
    QVERIFY(heard->isVisible());
    QCOMPARE(heard->accessibleName(), told);
}

void TestMainForm::routeClickShowsDescription_data()
{
    QTest::addColumn<QString>("stopName");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");

    // 1нв shares its terminals text with other routes.
    QTest::newRow("one of four sharing a text")
        << u"Цирк"_qs << u"1нв"_qs << u"Северный мост — ВОГРЭС — Северный мост"_qs;
    QTest::newRow("key not matched by its prefix") << u"Машмет"_qs << u"14в"_qs << u"Отрожка — Машмет"_qs;
    // 65 with a trailing space has no entry in the route table, so descr stays empty.
    QTest::newRow("code without an entry") << u"Волгоградская"_qs << u"65 "_qs << QString();
    QTest::newRow("letters swapped") << u"Бахметьева"_qs << u"12а"_qs << u"Жел. Вокзал — Пирогова — Комарова"_qs;
}

void TestMainForm::routeClickShowsDescription()
{
    QFETCH(QString, stopName);
    QFETCH(QString, code);
    QFETCH(QString, description);
    form->ComboBox1->setSelectedIndex(stop(stopName));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The row is found by code, since list order depends on the stop.
    const int row = int(form->ListBox1->codes().indexOf(code));
    QVERIFY(row >= 0);
    clickRow(form->ListBox1, row);
    QCOMPARE(form->number->text(), code);
    QCOMPARE(form->descr->text(), description);
    // The labels take the size of their text, so nothing is cut.
    QVERIFY(form->descr->width() >= form->descr->sizeHint().width());
}

void TestMainForm::captionsFitTheirPlaces()
{
    // The layout is in pixels, made for "MS Sans Serif": where the system has it, that is the font.
    const QFontInfo font(form->font());
    // Logged so that a failure can be read against the font actually used.
    qInfo("font: %s, %d px", qPrintable(font.family()), font.pixelSize());
    if (QFontDatabase::families().contains(u"MS Sans Serif"_qs))
        QCOMPARE(font.family(), u"MS Sans Serif"_qs);

    // Measured three times: at start, after a two-stop search that shows нет прямых, and with each
    // route's terminals placed in descr.
    QStringList found = misfits(form.get());
    chooseTwoStops(u"Бахметьева"_qs, u"Репное"_qs);
    QCOMPARE(form->Label8->text(), u"нет прямых"_qs);
    found += misfits(form.get());
    // Every route's terminals in "Результат".
    form->CheckBox1->setChecked(true);
    // descr is set directly for every entry of the shipped route table, and each misfit is
    // prefixed with that route's key.
    for (const routeinfo::Entry &route : routeinfo::shippedTable()) {
        form->descr->setText(route.description);
        for (const QString &misfit : misfits(form.get()))
            found.append(route.key + u": "_qs + misfit);
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void TestMainForm::keyboardMoveShowsRoute()
{
    form->ListBox1->setFocus();
    clickRow(form->ListBox1, 0);
    QCOMPARE(form->number->text(), u"16в"_qs);
    // Down moves to the next row and shows its route, 36, as a click would.
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    QCOMPARE(form->number->text(), u"36"_qs);
}

// Assistive technology picks a route by selecting its row, through the list's table
// or the row's own action, without making it the current row.
void TestMainForm::accessibleSelectionShowsRoute()
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form->ListBox1);
    QVERIFY(list->tableInterface());
    // Selecting row 3 through the table interface shows 49, the fourth route of the first stop.
    QVERIFY(list->tableInterface()->selectRow(3));
    QCOMPARE(form->number->text(), u"49"_qs);
    QVERIFY(!form->descr->text().isEmpty());

    QAccessibleInterface *cell = list->tableInterface()->cellAt(1, 0);
    QVERIFY(cell && cell->actionInterface());
    // Toggling row 1's cell leaves it the only selected row and shows its route, 36.
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(form->number->text(), u"36"_qs);
    QCOMPARE(form->ListBox1->selectedItems().size(), 1);
    // The keyboard goes on from the row chosen so.
    form->ListBox1->setFocus();
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    QCOMPARE(form->number->text(), u"47"_qs);
}

void TestMainForm::findEmptiesTheRoute()
{
    clickRow(form->ListBox1, 3);
    QCOMPARE(form->number->text(), u"49"_qs);
    QVERIFY(!form->descr->text().isEmpty());
    // Find clears number and descr, and leaves no row selected.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->number->text(), QString());
    QCOMPARE(form->descr->text(), QString());
    // With nothing selected the handler leaves both labels empty and says nothing.
    form->ListBox1Click();
    QCOMPARE(form->number->text(), QString());
    QCOMPARE(form->descr->text(), QString());
}

void TestMainForm::numberOpensRoutePage()
{
    // Route pages live under /list/ of the site base. With no route chosen, the list page itself
    // opens.
    const QString list = buildconfig::siteBase() + u"/list/"_qs;
    // Before any choice the label is empty: its area still opens the route list.
    form->numberClick();
    // opened collects, in order, the addresses the window asked to open.
    QCOMPARE(opened, QStringList{list});

    form->ComboBox1->setSelectedIndex(stop(u"Цирк"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(u"52ав"_qs)));
    QTest::mouseClick(form->number, Qt::LeftButton);
    // 52ав opens as 52av in the address.
    QCOMPARE(opened.constLast(), list + u"52av"_qs);
    QCOMPARE(form->number->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(form->number->font().underline());
    // Shown as a link: hand cursor, underline, dark blue (0,0,160) and a tooltip.
    QCOMPARE(form->number->color(), QColor(0, 0, 160));
    QCOMPARE(form->number->toolTip(), u"Открыть страницу на сайте"_qs);

    form->ComboBox1->setSelectedIndex(stop(u"Волгоградская"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(u"65 "_qs)));
    QTest::mouseClick(form->number, Qt::LeftButton);
    // The trailing space of 65 stays in the address.
    QCOMPARE(opened.constLast(), list + u"65 "_qs);

    // After a new Find the label is empty again.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->numberClick();
    QCOMPARE(opened.constLast(), list);
    // The route link does not light up under the mouse.
    QTest::mouseMove(form->number, QPoint(1, 1));
    // Unlike Label9 and Label7, the route link stays blue under the mouse.
    QCOMPARE(form->number->color(), QColor(0, 0, 160));
}

void TestMainForm::linksOpenAndLightUp()
{
    const QColor blue(0, 0, 160), red(255, 0, 0);
    QCOMPARE(form->Label9->text(), u"Справочник маршрутов Воронежа ЗЕЛТА. Страница программы"_qs);
    QCOMPARE(form->Label7->text(), u"Обсуждение программы на форуме "_qs + buildconfig::hostOf(buildconfig::forumBase())
                                       + u"/ - вопросы/предложения/ошибки"_qs);
    QCOMPARE(form->Label9->color(), blue);

    // Under the mouse a link turns red and the other stays blue. Moving to (300,300) of the window
    // turns both back to blue.
    QTest::mouseMove(form->Label9, QPoint(10, 5));
    QCOMPARE(form->Label9->color(), red);
    QCOMPARE(form->Label7->color(), blue);
    QTest::mouseMove(form->Label7, QPoint(10, 5));
    QCOMPARE(form->Label9->color(), blue);
    QCOMPARE(form->Label7->color(), red);
    QTest::mouseMove(form.get(), QPoint(300, 300));
    QCOMPARE(form->Label7->color(), blue);

    const QStringList before = form->ListBox1->codes();
    QTest::mouseClick(form->Label9, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseClick(form->Label7, Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(opened, (QStringList{buildconfig::siteBase() + u"/soft/"_qs,
                                  buildconfig::forumBase() + u"/index.php?showtopic=4355"_qs}));
    // Opening the links does not search.
    QCOMPARE(form->ListBox1->codes(), before);
}

void TestMainForm::screenReaderNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("described");

    QTest::newRow("mode") << u"CheckBox1"_qs << u"По одной остановке"_qs << true;
    QTest::newRow("find") << u"Button1"_qs << u"Найти"_qs << true;
    QTest::newRow("results") << u"ListBox1"_qs << u"Найденные маршруты"_qs << true;
    // Label8 is named by its count, 10 at start.
    QTest::newRow("count, read by its text") << u"Label8"_qs << u"10"_qs << true;
    QTest::newRow("stops in the table") << u"Label4"_qs << u"290"_qs << true;
    QTest::newRow("joke") << u"Memo3"_qs << u"Анекдот"_qs << true;
    QTest::newRow("program page link") << u"Label9"_qs << u"Справочник маршрутов Воронежа ЗЕЛТА. Страница программы"_qs
                                       << true;
    QTest::newRow("about") << u"Button2"_qs << u"О программе"_qs << true;
    QTest::newRow("exit") << u"Button3"_qs << u"Выход"_qs << true;
}

void TestMainForm::screenReaderNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(bool, described);
    auto *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    // Every control here carries a non-empty description as well.
    QCOMPARE(!iface->text(QAccessible::Description).isEmpty(), described);
}

// On Linux a screen reader reads an editable box by its text and names it by the
// label it is labelled by.
void TestMainForm::stopBoxesAreLabelled()
{
    const QList<std::pair<QWidget *, QWidget *>> pairs{{form->ComboBox1, form->Label1},
                                                       {form->ComboBox2, form->Label2}};
    for (const auto &[box, label] : pairs) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        const auto labels = iface->relations(QAccessible::Label);
        // Exactly one Label relation per box, pointing at Label1 or Label2 respectively.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), label);
        QVERIFY(!iface->text(QAccessible::Description).isEmpty());
        // And back: the label says which box it names.
        const auto named = QAccessible::queryAccessibleInterface(label)->relations(QAccessible::Labelled);
        QCOMPARE(named.size(), 1);
        QCOMPARE(named.first().first->object(), box);
    }
}

// Labels in a frame are read by their own text; an empty one is not named after the frame.
void TestMainForm::labelsReadTheirTextEvenEmpty()
{
    QAccessibleInterface *code = QAccessible::queryAccessibleInterface(form->number);
    QAccessibleInterface *description = QAccessible::queryAccessibleInterface(form->descr);
    QCOMPARE(code->text(QAccessible::Name), QString());
    QCOMPARE(description->text(QAccessible::Name), QString());
    // The StaticText role, so an empty descr reads as empty instead of taking the frame's title.
    QCOMPARE(description->role(), QAccessible::StaticText);

    // The row of 49 among the first stop's routes.
    clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(u"49"_qs)));
    QCOMPARE(code->text(QAccessible::Name), u"49"_qs);
    QCOMPARE(description->text(QAccessible::Name), form->descr->text());
    QVERIFY(!form->descr->text().isEmpty());

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(code->text(QAccessible::Name), QString());
    QCOMPARE(description->text(QAccessible::Name), QString());
    // Label6 still reads by its own text.
    QCOMPARE(QAccessible::queryAccessibleInterface(form->Label6)->text(QAccessible::Name), u"Маршрутов найдено:"_qs);
}

void TestMainForm::linksAreLinks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("address");

    QTest::newRow("program page") << u"Label9"_qs << buildconfig::siteBase() + u"/soft/"_qs;
    QTest::newRow("forum") << u"Label7"_qs << buildconfig::forumBase() + u"/index.php?showtopic=4355"_qs;
    // number is a link only once a route is chosen, so every row first chooses 52ав.
    QTest::newRow("route page") << u"number"_qs << buildconfig::siteBase() + u"/list/52av"_qs;
}

// A screen reader says "link" and can open it with the link's own action.
void TestMainForm::linksAreLinks()
{
    QFETCH(QString, control);
    QFETCH(QString, address);
    form->ComboBox1->setSelectedIndex(stop(u"Цирк"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(u"52ав"_qs)));
    const QStringList before = form->ListBox1->codes();

    auto *link = form->findChild<LinkLabel *>(control);
    QVERIFY(link);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(link);
    QCOMPARE(iface->role(), QAccessible::Link);
    // Named by its visible text.
    QCOMPARE(iface->text(QAccessible::Name), link->text());
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press action opens exactly one address and leaves the list as it was.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened, QStringList{address});
    QCOMPARE(form->ListBox1->codes(), before);
}

void TestMainForm::tabOrder_data()
{
    QTest::addColumn<bool>("routeShown");
    QTest::newRow("no route shown: the empty route link is passed over") << false;
    QTest::newRow("a route shown: its link after the list") << true;
}

void TestMainForm::tabOrder()
{
    QFETCH(bool, routeShown);
    if (routeShown)
        clickRow(form->ListBox1, 2);
    form->CheckBox1->setChecked(false);  // the second box takes focus only when enabled
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The order Tab must follow from the first box, ending back at it.
    QList<QWidget *> expected{form->ComboBox1, form->ComboBox2, form->Button1, form->CheckBox1,
                              form->Button2,   form->Button3,   form->Memo3,   form->ListBox1};
    // number and AllStops enter the order only while a route is shown.
    if (routeShown)
        expected.append({form->number, form->AllStops});
    expected.append({form->Label9, form->Label7, form->ComboBox1});
    form->ComboBox1->setFocus();
    QStringList visited;
    // One Tab per expected entry, with each step recording the control that holds the focus.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // An editable box keeps the focus in its line edit: name the control, not its part.
        while (focus && !expected.contains(focus))
            focus = focus->parentWidget();
        visited.append(focus ? focus->objectName() : u"?"_qs);
        // The key goes to the real focus widget, which may be a line edit inside a box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList names;
    for (const QWidget *w : expected)
        names.append(w->objectName());
    QCOMPARE(visited, names);
}

// The box holding the focus, whichever of its parts Qt reports.
StopBox *focusedBox()
{
    // nullptr when nothing has focus or no StopBox holds it.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *box = qobject_cast<StopBox *>(w))
            return box;
    }
    return nullptr;
}

// At start the first box holds the focus with its whole text selected: the first
// letters typed replace it.
void TestMainForm::startSelectsTheFirstBoxsText()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(focusedBox(), form->ComboBox1);
    QCOMPARE(form->ComboBox1->lineEdit()->selectedText(), kFirstStop);
    // Кольц replaces the selected name and completes to Кольцовская, with овская selected.
    typeText(form->ComboBox1, u"Кольц"_qs);
    QCOMPARE(form->ComboBox1->currentText(), u"Кольцовская"_qs);
    QCOMPARE(form->ComboBox1->lineEdit()->selectedText(), u"овская"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), stop(u"Кольцовская"_qs));
}

void TestMainForm::keyFocusSelectsTheWholeText_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("to");

    QTest::newRow("Tab into the second box") << u"ComboBox1"_qs << false << u"ComboBox2"_qs;
    // Shift+Tab from Button1 lands on ComboBox2, which comes just before it.
    QTest::newRow("Shift+Tab into the second box") << u"Button1"_qs << true << u"ComboBox2"_qs;
    // Label7 is last in the order, so Tab wraps round to ComboBox1.
    QTest::newRow("Tab round into the first box") << u"Label7"_qs << false << u"ComboBox1"_qs;
}

void TestMainForm::keyFocusSelectsTheWholeText()
{
    QFETCH(QString, from);
    QFETCH(bool, back);
    QFETCH(QString, to);
    // Two-stop mode, so ComboBox2 can take the focus.
    form->CheckBox1->setChecked(false);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *target = form->findChild<StopBox *>(to);
    form->findChild<QWidget *>(from)->setFocus();
    target->lineEdit()->setCursorPosition(2);  // caret inside, nothing selected
    QVERIFY(!target->lineEdit()->hasSelectedText());

    QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(focusedBox(), target);
    // Keyboard entry selects the whole text, so мир replaces it and completes to Мира.
    QCOMPARE(target->lineEdit()->selectedText(), target->currentText());
    typeText(target, u"мир"_qs);
    QCOMPARE(target->currentText(), u"Мира"_qs);
    QCOMPARE(target->selectedIndex(), stop(u"Мира"_qs));
}

// A click into a box that had not the focus selects its whole text once the button
// is up; a click into the focused box, or a drag, places the caret or selects as usual.
void TestMainForm::clickFocusSelectsTheWholeText()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QLineEdit *edit = form->ComboBox1->lineEdit();
    // 40 px in, a point on the text.
    const QPoint inText(40, edit->height() / 2);
    form->Button1->setFocus();
    edit->setCursorPosition(0);

    QTest::mouseClick(edit, Qt::LeftButton, {}, inText);
    QCOMPARE(focusedBox(), form->ComboBox1);
    // Waited for, since the selection may come through the event loop after the release.
    QTRY_COMPARE(edit->selectedText(), kFirstStop);
    typeText(form->ComboBox1, u"бах"_qs);
    QCOMPARE(form->ComboBox1->currentText(), u"Бахметьева"_qs);

    // Into the focused box: the caret goes where the click fell.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QCoreApplication::processEvents();
    QVERIFY(!edit->hasSelectedText());
    // A click 4 px in puts the caret at position 0.
    QCOMPARE(edit->cursorPosition(), 0);

    // A drag that brings the focus keeps the stretch it selected.
    form->Button1->setFocus();
    edit->setCursorPosition(0);
    // Press at 4 px, drag to 40 px, release: a stretch selected from the start, short of the whole
    // text.
    QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QTest::mouseMove(edit, inText);
    QTest::mouseRelease(edit, Qt::LeftButton, {}, inText);
    QCoreApplication::processEvents();
    QVERIFY(edit->hasSelectedText());
    QVERIFY(edit->selectedText() != edit->text());
    QVERIFY(edit->text().startsWith(edit->selectedText()));

    // A click on the arrow opens the list; the next click into the edit only places the caret.
    form->Button1->setFocus();
    // 5 px from the right edge, on the arrow.
    QTest::mouseClick(form->ComboBox1, Qt::LeftButton, {},
                      QPoint(form->ComboBox1->width() - 5, form->ComboBox1->height() / 2));
    QTRY_VERIFY(form->ComboBox1->view()->isVisible());
    form->ComboBox1->hidePopup();
    QTRY_VERIFY(!form->ComboBox1->view()->isVisible());
    QCOMPARE(focusedBox(), form->ComboBox1);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QCoreApplication::processEvents();
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->cursorPosition(), 0);
}

void TestMainForm::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Find, Return") << u"Button1"_qs << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Find, keypad Enter") << u"Button1"_qs << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Find, Space as before") << u"Button1"_qs << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("About, Return") << u"Button2"_qs << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Exit, Return") << u"Button3"_qs << int(Qt::Key_Return) << int(Qt::NoModifier);
}

void TestMainForm::returnPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Мира gives Find a known answer: eight rows, 12а twice.
    form->ComboBox1->setSelectedIndex(stop(u"Мира"_qs));
    QSignalSpy finished(form.get(), &TMainForm::finished);
    auto *pushButton = form->findChild<QPushButton *>(button);
    // TabFocusReason gives the button focus as the keyboard would.
    pushButton->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), pushButton);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Each button's effect is checked: the Мира routes, the About box, or finished raised once.
    if (button == u"Button1") {
        QCOMPARE(form->ListBox1->codes(),
                 (QStringList{u"12а"_qs, u"12а"_qs, u"49б"_qs, u"49м"_qs, u"67"_qs, u"68"_qs, u"76а"_qs, u"8"_qs}));
    } else if (button == u"Button2") {
        QCOMPARE(texts(messagebox::Kind::Information), QStringList{TMainForm::aboutText()});
    } else {
        QCOMPARE(finished.count(), 1);
    }
}

void TestMainForm::linksOpenByKeyboardOnce_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("address");

    const QString route = buildconfig::siteBase() + u"/list/52av"_qs;
    const QString program = buildconfig::siteBase() + u"/soft/"_qs;
    const QString forum = buildconfig::forumBase() + u"/index.php?showtopic=4355"_qs;
    QTest::newRow("route link, Return") << u"number"_qs << int(Qt::Key_Return) << int(Qt::NoModifier) << route;
    QTest::newRow("route link, Space") << u"number"_qs << int(Qt::Key_Space) << int(Qt::NoModifier) << route;
    QTest::newRow("program page, keypad Enter")
        << u"Label9"_qs << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << program;
    QTest::newRow("program page, Space") << u"Label9"_qs << int(Qt::Key_Space) << int(Qt::NoModifier) << program;
    QTest::newRow("forum, Return") << u"Label7"_qs << int(Qt::Key_Return) << int(Qt::NoModifier) << forum;
}

// Reached by Tab, a link opens on Enter or Space, one page for one press, even a held one.
void TestMainForm::linksOpenByKeyboardOnce()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, address);
    form->ComboBox1->setSelectedIndex(stop(u"Цирк"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(u"52ав"_qs)));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *link = form->findChild<LinkLabel *>(control);
    form->ListBox1->setFocus(Qt::TabFocusReason);
    // Tab from the list until the link has focus. The loop stops at the first box, so a link
    // missing from the order ends it instead of cycling forever.
    while (QApplication::focusWidget() != link && QApplication::focusWidget() != form->ComboBox1->lineEdit()
           && QApplication::focusWidget() != form->ComboBox1)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), link);

    const auto k = Qt::Key(key);
    const auto m = Qt::KeyboardModifiers(modifiers);
    // One press and its release open one page.
    QTest::sendKeyEvent(QTest::Press, link, k, QString(), m);
    QTest::sendKeyEvent(QTest::Release, link, k, QString(), m);
    QCOMPARE(opened, QStringList{address});
    // A held key repeats its press: still the one page.
    opened.clear();
    // A plain press, then two auto-repeat presses: only the first opens a page.
    QKeyEvent press(QEvent::KeyPress, k, m, QString(), false);
    QKeyEvent repeat(QEvent::KeyPress, k, m, QString(), true);
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &repeat);
    QApplication::sendEvent(link, &repeat);
    QCOMPARE(opened, QStringList{address});
    // The focus stays on the link.
    QCOMPARE(QApplication::focusWidget(), link);
}

void TestMainForm::oneActivationOpensOnePage_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("pages");  // the routes whose pages open, in order

    const QString a = u"52ав"_qs, b = u"1нв"_qs;
    // A screen reader's one click when it misses the pointer's move: two clicks arriving as a
    // double click, and its press action, before them or after.
    QTest::newRow("Orca's click and its fallbacks")
        << QStringList{u"double click"_qs, u"press action"_qs} << QStringList{a};
    QTest::newRow("Orca's fallbacks, its clicks late")
        << QStringList{u"press action"_qs, u"double click"_qs} << QStringList{a};
    QTest::newRow("a double click") << QStringList{u"double click"_qs} << QStringList{a};
    QTest::newRow("a click, then the press action") << QStringList{u"click"_qs, u"press action"_qs} << QStringList{a};
    QTest::newRow("the press action alone") << QStringList{u"press action"_qs} << QStringList{a};
    // Two separate clicks are two deliberate activations, so two pages open.
    QTest::newRow("two clicks") << QStringList{u"click"_qs, u"click"_qs} << QStringList{a, a};
    QTest::newRow("a click, then Return") << QStringList{u"click"_qs, u"Return"_qs} << QStringList{a, a};
    QTest::newRow("a click, a key, the press action")
        << QStringList{u"click"_qs, u"Return"_qs, u"press action"_qs} << QStringList{a, a, a};
    // Choosing another route in between gives the press action a page of its own.
    QTest::newRow("a click, another route, the press action")
        << QStringList{u"click"_qs, u"other route"_qs, u"press action"_qs} << QStringList{a, b};
    // After a wait longer than kOneActivation, the press action counts as a new activation.
    QTest::newRow("a click, the press action a while later")
        << QStringList{u"click"_qs, u"wait"_qs, u"press action"_qs} << QStringList{a, a};
    QTest::newRow("the press action, a click a while later")
        << QStringList{u"press action"_qs, u"wait"_qs, u"click"_qs} << QStringList{a, a};
}

// What is one activation of the route link opens one page; each deliberate one opens its own.
void TestMainForm::oneActivationOpensOnePage()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, pages);
    form->ComboBox1->setSelectedIndex(stop(u"Цирк"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const auto choose = [&](const QString &code) {
        clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(code)));
    };
    choose(u"52ав"_qs);
    LinkLabel *link = form->number;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(link);
    const QPoint at(3, 3);
    // send delivers raw mouse events at (3,3). A release carries no held button; every other event
    // carries the left button.
    const auto send = [&](QEvent::Type type) {
        QMouseEvent event(type, at, link->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(link, &event);
    };
    for (const QString &step : std::as_const(steps)) {
        if (step == u"click") {
            QTest::mouseClick(link, Qt::LeftButton, {}, at);
        } else if (step == u"double click") {  // as a widget receives one
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
                send(type);
        } else if (step == u"press action") {
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else if (step == u"Return") {
            QTest::keyClick(link, Qt::Key_Return);
        } else if (step == u"other route") {
            choose(u"1нв"_qs);
        } else if (step == u"wait") {
            // 100 ms past the link's one-activation window.
            QTest::qWait(LinkLabel::kOneActivation + 100);
        }
    }
    QStringList expected;
    for (const QString &code : std::as_const(pages))
        expected.append(routeinfo::routePageAddress(buildconfig::siteBase(), code));
    QCOMPARE(opened, expected);
}

// The keyboard's place is seen on a link as on a button.
void TestMainForm::focusedLinkShowsAFrame()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Label9 drawn without focus: the reference for both checks below.
    const QImage unfocused = form->Label9->grab().toImage();
    // Styles frame what the keyboard reached: a Tab, not a focus set by the program.
    form->ListBox1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->ListBox1, Qt::Key_Tab);
    QVERIFY(form->Label9->hasFocus());
    const QImage focused = form->Label9->grab().toImage();
    // The image taken with focus must differ from the reference.
    QVERIFY(focused != unfocused);
    QTest::keyClick(form->Label9, Qt::Key_Tab);
    QVERIFY(form->Label7->hasFocus());
    // Once the focus moves on, Label9 is drawn exactly as before.
    QCOMPARE(form->Label9->grab().toImage(), unfocused);
}

void TestMainForm::findIsHeardWhereTheFocusIs_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");  // empty: single-stop mode
    QTest::addColumn<QString>("heard");

    // An empty second means single-stop mode; Бахметьева has one route.
    QTest::newRow("one stop, one route") << u"Бахметьева"_qs << QString() << u"Маршрутов найдено: 1"_qs;
    QTest::newRow("two stops, a route twice") << u"Бахметьева"_qs << u"Мира"_qs << u"Маршрутов найдено: 2"_qs;
    // The link to the journeys is out of earshot: the answer tells of them.
    QTest::newRow("two stops, no common route")
        << u"Бахметьева"_qs << u"Репное"_qs << u"нет прямых; есть варианты с пересадкой"_qs;
    // Three changes apart: the result frame says that nothing joins them, and so does the answer.
    QTest::newRow("two stops, no journey either")
        << u"Выборгская"_qs << u"Дон-2"_qs << u"нет прямых; нет пути с одной или двумя пересадками"_qs;
}

// Find pressed from the keyboard: the answer reaches a screen reader as a notification that comes
// into view with each answer, and the focus stays on the button.
void TestMainForm::findIsHeardWhereTheFocusIs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, heard);
    auto *notification = form->findChild<QWidget *>(u"Announcement"_qs);
    QVERIFY(notification);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(notification);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QVERIFY(!notification->isVisible());  // the start-up Find, with no one listening, said nothing
    QCOMPARE(notification->focusPolicy(), Qt::NoFocus);

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Single-stop mode exactly when there is no second stop.
    form->CheckBox1->setChecked(second.isEmpty());
    form->ComboBox1->setSelectedIndex(stop(first));
    if (!second.isEmpty())
        form->ComboBox2->setSelectedIndex(stop(second));
    form->Button1->setFocus(Qt::TabFocusReason);
    // Counting starts here, so only the shows that the key presses cause are counted.
    ShowCounter shown(notification);

    QTest::keyClick(form->Button1, Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), form->Button1);
    QCOMPARE(iface->text(QAccessible::Name), heard);
    QVERIFY(notification->isVisible());
    // One Show for one answer.
    QCOMPARE(shown.count, 1);
    // Pressed again, the same answer comes into view again, to be heard again.
    QTest::keyClick(form->Button1, Qt::Key_Return);
    QCOMPARE(shown.count, 2);
    QCOMPARE(iface->text(QAccessible::Name), heard);
    QCOMPARE(QApplication::focusWidget(), form->Button1);
}

// The answer the start-up Find restored is said when the rider comes into the window, after its
// focus, and once: later activations say nothing again.
void TestMainForm::answerAtStartIsHeardOnceActive()
{
    auto *notification = form->findChild<QWidget *>(u"Announcement"_qs);
    QVERIFY(!notification->isVisible());
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Waited for: the announcement comes after activation and the focus settle.
    QTRY_VERIFY(notification->isVisible());
    QCOMPARE(notification->accessibleName(), u"Маршрутов найдено: 10"_qs);
    // Read without the role's name: it stands in a status bar of its own.
    QCOMPARE(QAccessible::queryAccessibleInterface(notification)->parent()->role(), QAccessible::StatusBar);
    ShowCounter shown(notification);
    // A further activation event, given 20 ms, must not show the announcement again.
    QEvent activated(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form.get(), &activated);
    QTest::qWait(20);
    QCOMPARE(shown.count, 0);
}

// A row is heard with its terminals; a code the route table does not know has none to say.
void TestMainForm::rowsTellTheirTerminals()
{
    // What the row's accessible cell reads (the cells are asked once: with assistive technology
    // off, as in this test, Qt does not renew them when the list is filled again).
    const auto description = [&](int row) {
        // Reads the AccessibleDescriptionRole straight from the model, not through cells created
        // by an earlier query.
        return form->ListBox1->model()
            ->data(form->ListBox1->model()->index(row, 0), Qt::AccessibleDescriptionRole)
            .toString();
    };
    const auto rowOf = [&](const QString &code) { return int(form->ListBox1->codes().indexOf(code)); };

    form->ComboBox1->setSelectedIndex(stop(u"Цирк"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(rowOf(u"1нв"_qs) >= 0);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form->ListBox1);
    QVERIFY(list && list->tableInterface());
    // Through the table's cell, 1нв's description is its terminals.
    QCOMPARE(list->tableInterface()->cellAt(rowOf(u"1нв"_qs), 0)->text(QAccessible::Description),
             u"Северный мост — ВОГРЭС — Северный мост"_qs);

    form->ComboBox1->setSelectedIndex(stop(u"Волгоградская"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(rowOf(u"65 "_qs) >= 0);
    // 65 with a trailing space has no entry, so its description is empty.
    QCOMPARE(description(rowOf(u"65 "_qs)), QString());
    // What is heard of each row is what a click on it shows.
    for (int row = 0; row < form->ListBox1->count(); ++row) {
        form->ListBox1->setCurrentRow(row);  // chosen, as a click on a row in view does
        QCOMPARE(form->number->text(), form->ListBox1->item(row)->text());
        QCOMPARE(description(row), form->descr->text());
    }
}

void TestMainForm::keyboardShowsEveryRoute_data()
{
    QTest::addColumn<QString>("stopName");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("afterDown");  // the route a further Down shows

    // With a single route, Down has nowhere further to go, so 12а stays shown.
    QTest::newRow("the only route, Space") << u"Бахметьева"_qs << int(Qt::Key_Space) << u"12а"_qs << u"12а"_qs;
    QTest::newRow("the only route, Down") << u"Бахметьева"_qs << int(Qt::Key_Down) << u"12а"_qs << u"12а"_qs;
    // An empty stopName keeps the first stop from start.
    QTest::newRow("first Down lands on the first route") << QString() << int(Qt::Key_Down) << u"16в"_qs << u"36"_qs;
    QTest::newRow("Up at the top shows the first route") << QString() << int(Qt::Key_Up) << u"16в"_qs << u"36"_qs;
    QTest::newRow("Space on the first route") << QString() << int(Qt::Key_Space) << u"16в"_qs << u"36"_qs;
}

// Entering the list by Tab lights its first row without choosing it; the first key on it shows
// that route as a click does. After Find no row is chosen.
void TestMainForm::keyboardShowsEveryRoute()
{
    QFETCH(QString, stopName);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QFETCH(QString, afterDown);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    if (!stopName.isEmpty())
        form->ComboBox1->setSelectedIndex(stop(stopName));
    form->Button1->setFocus(Qt::TabFocusReason);
    // Find by keyboard; afterwards no row is current and none is selected.
    QTest::keyClick(form->Button1, Qt::Key_Space);
    QVERIFY(form->ListBox1->selectedItems().isEmpty());
    QCOMPARE(form->ListBox1->currentRow(), -1);

    form->Memo3->setFocus(Qt::TabFocusReason);
    // Tab from the memo enters the list, which still shows no route.
    QTest::keyClick(form->Memo3, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->ListBox1);
    QCOMPARE(form->number->text(), QString());

    QTest::keyClick(form->ListBox1, Qt::Key(key));
    QCOMPARE(form->number->text(), shown);
    // descr is the route table's entry for the code, or empty when the code has none.
    QCOMPARE(form->descr->text(), routeinfo::lookup(shown).value_or(QString()));
    QCOMPARE(form->ListBox1->selectedItems().size(), 1);
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    QCOMPARE(form->number->text(), afterDown);
}

void TestMainForm::descriptionsSayTheState()
{
    // Kept, to check that it comes back once routes are found again.
    const QString chooseRoute = accessibleDescription(form->ListBox1);
    QVERIFY(chooseRoute.startsWith(u"Выберите маршрут"_qs));
    QCOMPARE(accessibleDescription(form->number), u"Маршрут не выбран"_qs);

    clickRow(form->ListBox1, 0);
    QCOMPARE(accessibleDescription(form->number), u"Выбранный маршрут; открыть его страницу на сайте"_qs);

    chooseTwoStops(u"Бахметьева"_qs, u"Репное"_qs);
    QCOMPARE(form->Label8->text(), u"нет прямых"_qs);
    // An empty list says so in its description.
    QCOMPARE(accessibleDescription(form->ListBox1), u"Список пуст: маршрутов не найдено"_qs);
    QCOMPARE(accessibleDescription(form->number), u"Маршрут не выбран"_qs);

    chooseTwoStops(u"Бахметьева"_qs, u"Мира"_qs);
    QCOMPARE(accessibleDescription(form->ListBox1), chooseRoute);
}

void TestMainForm::eachTypedKeyIsOneTextChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("changes");  // of the text, for each key
    QTest::addColumn<QString>("completed");

    QTest::newRow("each letter completes anew") << u"Реп"_qs << QList<int>{1, 1, 1} << u"Репное"_qs;
    // After б, the completed name already has а as its next letter, so typing а only shrinks the
    // selection and changes no text. х then completes to Бахметьева.
    QTest::newRow("a letter that keeps the completion") << u"бах"_qs << QList<int>{1, 0, 1} << u"Бахметьева"_qs;
    QTest::newRow("no stop begins so") << u"Щщ"_qs << QList<int>{1, 1} << u"Щщ"_qs;
}

// The text goes from what it was straight to the completed stop, never through the typed
// letters alone: a screen reader reads each change, and read so they are fragments.
void TestMainForm::eachTypedKeyIsOneTextChange()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, changes);
    QFETCH(QString, completed);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->ComboBox1->setFocus(Qt::TabFocusReason);
    QLineEdit *edit = form->ComboBox1->lineEdit();
    QSignalSpy changed(edit, &QLineEdit::textChanged);
    QList<int> seen;
    for (const QChar c : typed) {
        changed.clear();
        // One key at a time, counting the textChanged signals each one raises.
        typeText(form->ComboBox1, QString(c));
        seen.append(int(changed.count()));
    }
    QCOMPARE(seen, changes);
    QCOMPARE(edit->text(), completed);
    QCOMPARE(form->ComboBox1->selectedIndex(), stop(completed));
    // The second box follows the completed stop in single-stop mode.
    QCOMPARE(form->ComboBox2->selectedIndex(), stop(completed));
}

// A screen reader reads the title of a frame on request; a filler has none to read.
void TestMainForm::windowReadsAsAFrame()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form.get());
    // Window role and title, so a screen reader reads the title on request.
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"ЗЕЛТА Воронеж"_qs);
    // The frame holds the controls, as the filler did.
    QCOMPARE(QAccessible::queryAccessibleInterface(form->Button1)->parent(), window);
}

namespace {

// The caret's line among the joke's lines as they wrap on the screen, from 0.
int caretLine(const QPlainTextEdit *memo)
{
    const QTextCursor caret = memo->textCursor();
    int line = 0;
    // Adds the wrapped lines of every block before the caret's, then the caret's line within its
    // own block. For example, blocks of 2 and 3 lines, with the caret on the second line of the
    // second block, give 2 + 1 = 3.
    for (QTextBlock b = memo->document()->begin(); b != caret.block(); b = b.next())
        line += b.layout()->lineCount();
    return line + caret.block().layout()->lineForTextPosition(caret.positionInBlock()).lineNumber();
}

}  // namespace

// The joke is read as a document viewer's text: a caret that Down and Up move a line at a time
// and Ctrl+End and Ctrl+Home to its ends, which assistive technology is told of; the text stays
// as it is, and Tab still goes on to the list.
void TestMainForm::jokeReadByItsCaret()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QPlainTextEdit *memo = form->Memo3;
    const QString joke = memo->toPlainText();
    memo->setFocus(Qt::TabFocusReason);
    memo->moveCursor(QTextCursor::Start);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(memo);
    QVERIFY(iface->state().readOnly);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), joke);
    int lines = 0;
    // Counts every screen line of the joke as wrapped at the memo's width.
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout()->lineCount();
    QVERIFY2(lines >= 3, "a joke of three lines at least, to walk through");

    QTest::keyClick(memo, Qt::Key_Down);
    QCOMPARE(caretLine(memo), 1);
    QTest::keyClick(memo, Qt::Key_Down);
    QCOMPARE(caretLine(memo), 2);
    // Assistive technology sees the same caret position as the widget.
    QCOMPARE(text->cursorPosition(), memo->textCursor().position());
    QTest::keyClick(memo, Qt::Key_Up);
    QCOMPARE(caretLine(memo), 1);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(text->cursorPosition(), text->characterCount());
    // Ctrl+End moves to the end of the text, which is on the last screen line.
    QCOMPARE(caretLine(memo), lines - 1);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(text->cursorPosition(), 0);

    // Neither typing nor Delete changes the read-only text.
    typeText(memo, u"щ"_qs);
    QTest::keyClick(memo, Qt::Key_Delete);
    QCOMPARE(memo->toPlainText(), joke);
    QTest::keyClick(memo, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->ListBox1);
}

void TestMainForm::jokeMenuOpensByKeyAtItsItem_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the Menu key") << u"menu"_qs;
    QTest::newRow("Shift+F10") << u"shift+f10"_qs;
    QTest::newRow("a right click") << u"click"_qs;
}

// However the joke's menu opens, «новый анекдот» is current in it, so it is heard at once and
// Return chooses it.
void TestMainForm::jokeMenuOpensByKeyAtItsItem()
{
    QFETCH(QString, how);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->Memo3->setFocus(Qt::TabFocusReason);
    QSignalSpy chosen(form->N1, &QAction::triggered);
    QWindow *window = form->windowHandle();
    if (how == u"menu") {
        // As the desktop turns the key into a request for the menu at the focus.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        QApplication::sendEvent(window, &request);
    } else if (how == u"shift+f10") {
        // Sent to the window, so the application routes the key as a real one.
        QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        // The centre of the viewport in window coordinates, for a right click sent through the
        // window.
        const QPoint at = form->Memo3->viewport()->mapTo(form.get(), form->Memo3->viewport()->rect().center());
        QTest::mouseClick(window, Qt::RightButton, {}, at);
    }
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    // The joke item is already active when the menu opens, whichever way it was opened.
    QCOMPARE(form->PopupMenu1->activeAction(), form->N1);
    QTest::keyClick(form->PopupMenu1, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QTRY_VERIFY(!form->PopupMenu1->isVisible());
}

void TestMainForm::messageBoxesCloseByReturn_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("About, Return") << u"about"_qs << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("About, keypad Enter") << u"about"_qs << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("About, Space as before") << u"about"_qs << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("error box, Return") << u"error"_qs << int(Qt::Key_Return) << int(Qt::NoModifier);
}

// The real boxes: the focused button takes Return as Space; About's buttons are in Russian, OK first.
void TestMainForm::messageBoxesCloseByReturn()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // Real boxes, not recorded ones, so buttons and focus can be checked.
    messagebox::setPresenter({});
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QStringList captions;
    bool focused = false, closedByKey = false;
    // Runs inside the box's modal loop, once the box is open.
    QTimer::singleShot(0, form.get(), [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        for (QAbstractButton *b : shown->buttons())
            captions.append(b->text());
        // The first button; Return is sent to it.
        QAbstractButton *button = shown->buttons().value(0);
        shown->activateWindow();
        // Waits for the box to give its first button the focus.
        focused = QTest::qWaitFor([&] { return button && QApplication::focusWidget() == button; });
        if (button)
            QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The key alone must have closed the box.
        closedByKey = !shown->isVisible();
        if (!closedByKey)
            shown->done(0);  // so the test goes on to fail, rather than wait for ever
    });
    // Both calls stay in the box's modal loop until the timer closes the box.
    if (box == u"about")
        form->Button2Click();
    else
        errorbox::show(u"Ошибка"_qs);
    if (box == u"about")
        QCOMPARE(captions, (QStringList{u"ОК"_qs, u"Лицензии"_qs}));  // Cyrillic О and К
    else
        QCOMPARE(captions, QStringList{u"ОК"_qs});
    QVERIFY(focused);
    QVERIFY(closedByKey);
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
