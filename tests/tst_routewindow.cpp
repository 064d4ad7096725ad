// The link "Все остановки (N)" and the route's window, on the real widgets (offscreen).
#include "linklabel.h"
#include "resultlist.h"
#include "routeinfo.h"
#include "routestops.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tmainform.h"
#include "troutform.h"

#include "contrast.h"
#include "typing.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Clicks at the centre of the row's visual rectangle on the viewport, where the list takes its
// mouse events, so the click goes through the list's own handling rather than setting the current
// row directly. The row has to lie in the visible part of the list for the point to hit it.
void clickRow(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Gives the texts of all the list's items in their order. The route window's filter shows here as
// fewer items, and after a filter that matches nothing the count is 0.
QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// What a rider sees of a search in the main window.
QString searchState(const TMainForm *f)
{
    // Joins several things into one string: the mode, each stop box's text with its selected index
    // after '#', whether the second box is enabled, the result codes, and the two labels. A single
    // QCOMPARE then tells whether a search started from the route window left the main window
    // exactly as the rider's own steps did.
    return QStringList{f->CheckBox1->isChecked() ? u"one stop"_qs : u"two stops"_qs,
                       f->ComboBox1->currentText() + u'#' + QString::number(f->ComboBox1->selectedIndex()),
                       f->ComboBox2->currentText() + u'#' + QString::number(f->ComboBox2->selectedIndex()),
                       f->ComboBox2->isEnabled() ? u"second enabled"_qs : u"second disabled"_qs,
                       f->ListBox1->codes().join(u','),
                       f->Label8->text(),
                       f->number->text()}
        .join(u" | "_qs);
}

// These are the ways of starting a search from the route window. ToButton and EnterOnToButton fill
// the second stop box; the others fill the first.
enum class Start { FromButton, ReturnOnRow, DoubleClick, ToButton, ReturnOnFromButton, EnterOnToButton };

}  // namespace

// Registering the enum lets QTest::addColumn and QFETCH carry it as a data column.
Q_DECLARE_METATYPE(Start)

class TestRouteWindow : public StartedWindowTest
{
    Q_OBJECT

private slots:

    void linkOnlyWhileARouteShows();
    void linkLooksLikeALinkBesideTheCode();
    void linkJoinsTheTabOrderAfterTheCode();

    void windowListsTheRoutesStops();
    void typingNarrows_data();
    void typingNarrows();
    void routeBoxChoosesAnyRoute();
    void routeBoxTextSetByAssistiveTechnology();
    void anotherRouteChosenReplacesTheWindow();

    void startsASearchAsTheRiderWould_data();
    void startsASearchAsTheRiderWould();
    void keyboardAlone();
    void returnPressesOnlyTheFocusedButton_data();
    void returnPressesOnlyTheFocusedButton();
    void accessibleNames();
    void oneWindowAtATimeThatFindLeavesOpen();
    void closedByEscapeButtonAndExit_data();
    void closedByEscapeButtonAndExit();
    void hiddenWithTheMainWindow();
    void backFromTheTrayAfterADesktopMinimize();
    void fieldsAlignedRowsWhole();
    void saysSoWhenTheFilterMatchesNone();
    void placedBesideTheMainWindow();

private:
    // Find on stop, then a click on code's row.
    void showRoute(const QString &stopName, const QString &code);
    // Returns null when the link stays hidden or the window never gets exposed, so every caller
    // checks the result with QVERIFY before using it.
    TRouteForm *openRoute(const QString &stopName, const QString &code);
    // Finds the route window among the main window's children. It returns null when there is none,
    // for instance once a closed window has been deleted.
    TRouteForm *shown() const { return form->findChild<TRouteForm *>(); }
    // Turns stop positions into the names the first stop box shows at those indices, keeping the
    // order. This takes the box's indices to be the table's positions.
    QStringList namesOf(const QList<int> &stops) const;
};

// A QVERIFY inside this helper returns only from the helper. A missing code therefore marks the
// test failed but leaves the calling slot running, so callers check the outcome themselves.
void TestRouteWindow::showRoute(const QString &stopName, const QString &code)
{
    form->ComboBox1->setSelectedIndex(stop(stopName));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const int row = int(form->ListBox1->codes().indexOf(code));
    QVERIFY2(row >= 0, qPrintable(code));
    clickRow(form->ListBox1, row);
    // A click on a row puts its code in the number label, which is what the "Все остановки" link
    // depends on.
    QCOMPARE(form->number->text(), code);
}

TRouteForm *TestRouteWindow::openRoute(const QString &stopName, const QString &code)
{
    showRoute(stopName, code);
    // With no link visible there is nothing to click, so the helper returns null and the caller's
    // QVERIFY fails.
    if (!form->AllStops->isVisible())
        return nullptr;
    QTest::mouseClick(form->AllStops, Qt::LeftButton, {}, QPoint(5, 5));
    // The window is looked up right after the click, so it has to be created while the click is
    // handled, not later in the event loop.
    TRouteForm *w = shown();
    if (w && !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

QStringList TestRouteWindow::namesOf(const QList<int> &stops) const
{
    QStringList names;
    for (const int s : stops)
        names.append(form->ComboBox1->itemText(s));
    return names;
}

void TestRouteWindow::linkOnlyWhileARouteShows()
{
    QVERIFY(!form->AllStops->isVisible());  // start-up: no route chosen, the window as it always was
    showRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(form->AllStops->isVisible());
    // The count in the link is checked against routeinfo's list for the code, so a stop that lists
    // the code twice counts once.
    const int count = int(routeinfo::stopsOfRoute(form->ostanovki, u"12а"_qs).stops.size());
    QCOMPARE(form->AllStops->text(), u"Все остановки (%1)"_qs.arg(count));

    // Another route, another count.
    showRoute(u"ВГУ"_qs, u"39"_qs);
    QCOMPARE(form->AllStops->text(),
             u"Все остановки (%1)"_qs.arg(routeinfo::stopsOfRoute(form->ostanovki, u"39"_qs).stops.size()));

    // Find empties number, and the link goes with it.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->number->text().isEmpty());
    QVERIFY(!form->AllStops->isVisible());

    // So does a Find that finds nothing.
    showRoute(u"Бахметьева"_qs, u"12а"_qs);
    // The link, shown for 12а just before, has to hide once this two-stop search runs.
    chooseTwoStops(u"Бахметьева"_qs, u"Репное"_qs);
    QVERIFY(!form->AllStops->isVisible());
}

void TestRouteWindow::linkLooksLikeALinkBesideTheCode()
{
    showRoute(u"Вокзал Воронеж I"_qs, u"113кш"_qs);
    LinkLabel *link = form->AllStops;
    expectLooksAndReadsLikeALink(link);
    // The helper reports its failures through QTest but cannot end this slot, so currentTestFailed
    // stops the test here rather than measuring a link already known to be wrong.
    if (QTest::currentTestFailed())
        return;
    // Both rectangles are mapped into the main window's coordinates because the code label and the
    // link may have different parents. The link must share the code's top edge and begin to the
    // right of it.
    const QRect code(form->number->mapTo(form.get(), QPoint()), form->number->size());
    const QRect onWindow(link->mapTo(form.get(), QPoint()), link->size());
    QCOMPARE(onWindow.top(), code.top());
    QVERIFY(onWindow.left() > code.right());
    QVERIFY(form->GroupBox1->geometry().contains(onWindow));
    // The frame keeps the two labels it always had.
    QCOMPARE(form->GroupBox1->findChildren<QLabel *>().size(), 2);

    // The press action is what a screen reader invokes, and it has to open the window just as a
    // click does.
    QAccessible::queryAccessibleInterface(link)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(shown());
}

void TestRouteWindow::linkJoinsTheTabOrderAfterTheCode()
{
    // QApplication::focusWidget reports focus only in the active window, so the main window is
    // activated and waited for before Tab is followed.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    showRoute(u"Бахметьева"_qs, u"12а"_qs);
    // Tab from the result list reaches the code label and then the link, which puts the link in
    // the tab chain right after the code.
    form->ListBox1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->ListBox1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->number);
    QTest::keyClick(form->number, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->AllStops);
    // Return on the focused link opens the window just as a click does.
    QTest::keyClick(form->AllStops, Qt::Key_Return);
    QVERIFY(shown());
}

void TestRouteWindow::windowListsTheRoutesStops()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"Маршрут 12а: все остановки"_qs);
    const routeinfo::RouteStops expected = routeinfo::stopsOfRoute(form->ostanovki, u"12а"_qs);
    // The route has several stops, so order and names are compared over more than a handful of
    // rows.
    QVERIFY(expected.stops.size() > 5);
    // shownStops gives stop positions in the table. The row texts are then checked as the first
    // stop box's names at those positions.
    QCOMPARE(w->shownStops(), expected.stops);
    QCOMPARE(rows(w->Stops), namesOf(expected.stops));
    // "Мира" lists 12а twice: one row.
    QCOMPARE(rows(w->Stops).count(u"Мира"_qs), 1);
    // Only the start of the count line is fixed; whatever follows its first full stop is not
    // checked.
    QVERIFY(w->Count->text().startsWith(u"Остановок: %1."_qs.arg(expected.stops.size())));
    // The dereference relies on 12а having a description; the terminals line must contain it.
    QVERIFY(w->Terminals->text().contains(*routeinfo::lookup(u"12а"_qs)));
    QCOMPARE(w->RouteBox->currentText(), u"12а"_qs);
    QCOMPARE(rows(w->Stops).size(), expected.stops.size());

    // A code without a description says so instead of naming terminals.
    QVERIFY(!routeinfo::lookup(u"65 "_qs));
    // showRoute is called on the route window itself for a code that lookup does not find. The
    // trailing space stays in the title.
    w->showRoute(u"65 "_qs);
    QCOMPARE(w->windowTitle(), u"Маршрут 65 : все остановки"_qs);
    QCOMPARE(w->shownStops(), routeinfo::stopsOfRoute(form->ostanovki, u"65 "_qs).stops);
    // No em dash means no terminals were named, since descriptions join their places with " — ".
    QVERIFY(!w->Terminals->text().contains(u'—'));
}

void TestRouteWindow::typingNarrows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("left");  // empty: every stop of the route

    QTest::newRow("nothing typed") << QString() << QStringList{};
    QTest::newRow("beginning of a name") << u"пирог"_qs << QStringList{u"Пирогова"_qs};
    QTest::newRow("inside a name, any case") << u"ВОРОН"_qs << QStringList{u"Вокзал Воронеж I"_qs};
    QTest::newRow("Latin letters") << u"pirogova"_qs << QStringList{u"Пирогова"_qs};
    // The name typed with the keyboard in its other layout still has to find the stop.
    QTest::newRow("the other layout") << u"gbhjujdf"_qs << QStringList{u"Пирогова"_qs};
    QTest::newRow("a slip") << u"колесничнко"_qs << QStringList{u"Колесниченко"_qs};
    QTest::newRow("the name declined") << u"у Пироговой"_qs << QStringList{u"Пирогова"_qs};
    QTest::newRow("words around the name") << u"ул. Пирогова 5"_qs << QStringList{u"Пирогова"_qs};
    QTest::newRow("a number as riders write it") << u"Вокзал Воронеж 1"_qs << QStringList{u"Вокзал Воронеж I"_qs};
    // "-" stands for an empty result, because an empty list in this column already means every
    // stop.
    QTest::newRow("nonsense") << u"оооооо"_qs << QStringList{u"-"_qs};
    QTest::newRow("a stop the route does not call at") << u"Цирк"_qs << QStringList{u"-"_qs};
}

void TestRouteWindow::typingNarrows()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, left);
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    const QStringList all = rows(w->Stops);
    // The rows are compared right after typing, so the filter has to apply on each edit without
    // waiting for the event loop.
    typeText(w->Filter, typed);
    // Both markers are resolved only after the unfiltered rows have been read into all.
    if (left.isEmpty())
        left = all;
    else if (left == QStringList{u"-"_qs})
        left.clear();
    QCOMPARE(rows(w->Stops), left);
    // Nothing left, nothing to start from.
    QCOMPARE(w->FromButton->isEnabled(), !left.isEmpty());
    QCOMPARE(w->ToButton->isEnabled(), !left.isEmpty());
    // Emptying the field brings every row back.
    w->Filter->clear();
    QCOMPARE(rows(w->Stops), all);
}

void TestRouteWindow::routeBoxChoosesAnyRoute()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    // Every code of the table, in the result list's order.
    QStringList codes;
    // The box's items must equal routeCodes, which orders codes by code units and lists each code
    // once.
    for (int i = 0; i < w->RouteBox->count(); ++i)
        codes.append(w->RouteBox->itemText(i));
    QCOMPARE(codes, routeinfo::routeCodes(form->ostanovki));

    // Picked in the list.
    const int at = int(codes.indexOf(u"39"_qs));
    w->RouteBox->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which only user interaction sends, so the signal is
    // raised by hand as a pick in the list would raise it.
    emit w->RouteBox->activated(at);
    QCOMPARE(w->route(), u"39"_qs);
    QCOMPARE(w->windowTitle(), u"Маршрут 39: все остановки"_qs);
    QCOMPARE(w->shownStops(), routeinfo::stopsOfRoute(form->ostanovki, u"39"_qs).stops);

    // Typed: completes to a code, which shows; "65" is not "65 ".
    w->RouteBox->lineEdit()->selectAll();
    // The two codes differ only by a trailing space. The typed "65" must stay as it is and choose
    // the code without the space.
    QTest::keyClicks(w->RouteBox->lineEdit(), u"65"_qs);
    QCOMPARE(w->RouteBox->currentText(), u"65"_qs);
    QCOMPARE(w->route(), u"65"_qs);
    QCOMPARE(w->shownStops(), routeinfo::stopsOfRoute(form->ostanovki, u"65"_qs).stops);
    w->RouteBox->lineEdit()->selectAll();
    typeText(w->RouteBox->lineEdit(), u"113к"_qs);
    QCOMPARE(w->RouteBox->currentText(), u"113кт"_qs);  // the first in the list's order
    // The completed part is left selected, so further typing replaces it.
    QCOMPARE(w->RouteBox->lineEdit()->selectedText(), u"т"_qs);
    QCOMPARE(w->route(), u"113кт"_qs);
    // Typed in capitals, completed to the code as it is written.
    w->RouteBox->lineEdit()->selectAll();
    // Completion ignores letter case, but the text becomes the code as it is written.
    typeText(w->RouteBox->lineEdit(), u"113КШ"_qs);
    QCOMPARE(w->RouteBox->currentText(), u"113кш"_qs);
    QCOMPARE(w->route(), u"113кш"_qs);
    // Deleting does not complete again.
    w->RouteBox->lineEdit()->selectAll();
    typeText(w->RouteBox->lineEdit(), u"113к"_qs);
    // Backspace removes the selected completion. The box keeps "113к", which is no code, and the
    // route shown stays 113кт.
    QTest::keyClick(w->RouteBox->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(w->RouteBox->currentText(), u"113к"_qs);
    QCOMPARE(w->route(), u"113кт"_qs);
    // A code that is not a route leaves the route shown.
    w->RouteBox->lineEdit()->selectAll();
    QTest::keyClicks(w->RouteBox->lineEdit(), u"xyz"_qs);
    QCOMPARE(w->route(), u"113кт"_qs);
}

void TestRouteWindow::routeBoxTextSetByAssistiveTechnology()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(w->RouteBox);
    // An editable box is read by its text; its caption names it.
    const auto labels = box->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(QAccessible::queryAccessibleInterface(labels.first().first->object())->text(QAccessible::Name),
             u"Маршрут:"_qs);
    // Child 1 of the editable combo box's interface is checked to be its line edit before it is
    // used.
    QAccessibleInterface *edit = box->child(1);
    QVERIFY(edit);
    QCOMPARE(edit->object(), w->RouteBox->lineEdit());
    // Setting the value the way assistive technology does must switch the route, just as typing
    // does.
    edit->setText(QAccessible::Value, u"39"_qs);
    QCOMPARE(w->route(), u"39"_qs);
    QCOMPARE(w->shownStops(), routeinfo::stopsOfRoute(form->ostanovki, u"39"_qs).stops);
    QAccessibleEditableTextInterface *editable = edit->editableTextInterface();
    QVERIFY(editable);
    // replaceText over the whole current text is the other way a screen reader edits the field,
    // and it must switch the route too.
    editable->replaceText(0, int(w->RouteBox->currentText().size()), u"12а"_qs);
    QCOMPARE(w->route(), u"12а"_qs);
}

void TestRouteWindow::anotherRouteChosenReplacesTheWindow()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    // Choosing another route in the main window while the route window is open reuses that window
    // rather than opening a second one.
    showRoute(u"ВГУ"_qs, u"39"_qs);
    QCOMPARE(shown(), w);
    QCOMPARE(w->windowTitle(), u"Маршрут 39: все остановки"_qs);
    QCOMPARE(w->RouteBox->currentText(), u"39"_qs);
    QCOMPARE(w->shownStops(), routeinfo::stopsOfRoute(form->ostanovki, u"39"_qs).stops);
}

void TestRouteWindow::startsASearchAsTheRiderWould_data()
{
    QTest::addColumn<Start>("how");
    QTest::addColumn<bool>("singleStop");  // the mode the main window is in before
    QTest::newRow("Отсюда, one stop") << Start::FromButton << true;
    QTest::newRow("Отсюда, two stops") << Start::FromButton << false;
    QTest::newRow("Return on a row") << Start::ReturnOnRow << true;
    QTest::newRow("double-click on a row") << Start::DoubleClick << true;
    QTest::newRow("Сюда, one stop") << Start::ToButton << true;
    QTest::newRow("Сюда, two stops") << Start::ToButton << false;
    QTest::newRow("Return on Отсюда") << Start::ReturnOnFromButton << false;
    QTest::newRow("keypad Enter on Сюда") << Start::EnterOnToButton << true;
}

void TestRouteWindow::startsASearchAsTheRiderWould()
{
    QFETCH(Start, how);
    QFETCH(bool, singleStop);
    const QString chosen = u"Пирогова"_qs;
    // The same start is set twice, once before the rider's own steps and once before the route
    // window's, so the two end states can be compared.
    const auto prepare = [&] {
        form->CheckBox1->setChecked(singleStop);
        form->ComboBox1->setSelectedIndex(stop(u"Бахметьева"_qs));
        form->ComboBox2->setSelectedIndex(stop(u"ВГУ"_qs));
    };
    // The rider's own way: the mode box clicked if need be, the stop picked in its box, "Найти".
    prepare();
    // Only the To ways fill the second stop box, which needs two-stop mode, so the mode box is
    // clicked off when it starts in one-stop mode.
    const bool second = how == Start::ToButton || how == Start::EnterOnToButton;
    if (second && form->CheckBox1->isChecked())
        QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(5, 5));
    StopBox *box = second ? form->ComboBox2 : form->ComboBox1;
    box->setCurrentIndex(stop(chosen));
    // activated is emitted by hand after setCurrentIndex, as a pick in the box's list would send
    // it.
    emit box->activated(stop(chosen));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The main window's state after the rider's own way is the reference for the route window's
    // way.
    const QString riders = searchState(form.get());

    prepare();
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    // Opening the route window must not change the mode the main window is in.
    QCOMPARE(form->CheckBox1->isChecked(), singleStop);
    // The chosen stop is made the current row before any way is tried, and the row is read
    // afterwards so the double click aims at it.
    w->Stops->setCurrentRow(int(rows(w->Stops).indexOf(chosen)));
    QListWidgetItem *row = w->Stops->currentItem();
    switch (how) {
    case Start::FromButton:
        QTest::mouseClick(w->FromButton, Qt::LeftButton);
        break;
    case Start::ToButton:
        QTest::mouseClick(w->ToButton, Qt::LeftButton);
        break;
    case Start::ReturnOnRow:
        w->Stops->setFocus();
        QTest::keyClick(w->Stops, Qt::Key_Return);
        break;
    case Start::ReturnOnFromButton:
        w->FromButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->FromButton, Qt::Key_Return);
        break;
    case Start::EnterOnToButton:
        w->ToButton->setFocus(Qt::TabFocusReason);
        // Enter with KeypadModifier is the keypad key, a separate case from Return.
        QTest::keyClick(w->ToButton, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Start::DoubleClick: {
        const QPoint at = w->Stops->visualItemRect(row).center();
        // As the desktop delivers it: a click, then the second press as a double click, its release.
        QTest::mouseClick(w->Stops->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->Stops->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w->Stops->viewport(), Qt::LeftButton, {}, at);
        break;
    }
    }
    // Whichever way was used, the main window must end as the rider's steps left it, with the
    // chosen stop in the box that way targets.
    QCOMPARE(searchState(form.get()), riders);
    QCOMPARE((second ? form->ComboBox2 : form->ComboBox1)->currentText(), chosen);
    // A Find leaves the window open, on its route.
    QCOMPARE(shown(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->route(), u"12а"_qs);
}

void TestRouteWindow::keyboardAlone()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Activation puts focus in the filter, so a rider can type at once.
    QCOMPARE(QApplication::focusWidget(), w->Filter);
    typeText(w->Filter, u"пир"_qs);
    // Down moves focus from the filter into the list, and the first row left becomes current.
    QTest::keyClick(w->Filter, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w->Stops);
    QCOMPARE(w->Stops->currentItem()->text(), u"Пирогова"_qs);

    // Every control by Tab, round the window.
    const QList<QWidget *> order{w->Stops, w->FromButton, w->ToButton, w->CloseButton, w->RouteBox, w->Filter};
    QStringList visited;
    // Starting from Stops, each Tab goes to whatever has focus. A focused child, such as the route
    // box's line edit, is walked up to the control it belongs to, and '?' records focus outside
    // the order.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        while (focus && !order.contains(focus))
            focus = focus->parentWidget();
        visited.append(focus ? focus->objectName() : u"?"_qs);
    }
    QCOMPARE(visited, (QStringList{u"FromButton"_qs, u"ToButton"_qs, u"CloseButton"_qs, u"RouteBox"_qs, u"Filter"_qs}));

    // After the Tab round, focus is back in the filter, still holding "пир". Down and then Return
    // on the row start a search from that stop.
    QTest::keyClick(w->Filter, Qt::Key_Down);
    QTest::keyClick(w->Stops, Qt::Key_Return);
    QCOMPARE(form->ComboBox1->currentText(), u"Пирогова"_qs);
    // The selected index is checked as well as the text, so the box really holds the stop and not
    // just its name.
    QCOMPARE(form->ComboBox1->selectedIndex(), stop(u"Пирогова"_qs));
}

void TestRouteWindow::returnPressesOnlyTheFocusedButton_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("the filter field") << u"Filter"_qs;
    QTest::newRow("the route box") << u"RouteBox"_qs;
}

// Return where no button has the focus presses none, even after each button had the focus (as a
// dialog's default button would) and Return pressed it; Shift+Return on a button presses nothing.
void TestRouteWindow::returnPressesOnlyTheFocusedButton()
{
    QFETCH(QString, control);
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Stops->setCurrentRow(int(rows(w->Stops).indexOf(u"Пирогова"_qs)));
    const QString before = searchState(form.get());
    w->ToButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->ToButton, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(searchState(form.get()), before);
    w->FromButton->setFocus(Qt::TabFocusReason);
    // Return on the focused From button does start a search. The state after it is what the later
    // keys must leave unchanged.
    QTest::keyClick(w->FromButton, Qt::Key_Return);
    const QString started = searchState(form.get());
    QCOMPARE(form->ComboBox1->currentText(), u"Пирогова"_qs);
    // To takes focus just before the target, so a button has held focus, as a default button
    // would, when Return reaches the field.
    w->ToButton->setFocus(Qt::TabFocusReason);
    auto *target = w->findChild<QWidget *>(control);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QWidget *focus = QApplication::focusWidget();
    // The keys go to the widget that actually holds focus, which for the route box is its line
    // edit rather than the box itself.
    QTest::keyClick(focus, Qt::Key_Return);
    QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
    // Neither Return nor keypad Enter may start another search, and the window stays open.
    QCOMPARE(searchState(form.get()), started);
    QVERIFY(w->isVisible());
}

void TestRouteWindow::accessibleNames()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w->Stops);
    QVERIFY(!list->text(QAccessible::Name).isEmpty());
    // The list's interface has one child per row, each named by the row's text.
    QCOMPARE(list->childCount(), w->Stops->count());
    QCOMPARE(list->child(0)->text(QAccessible::Name), w->Stops->item(0)->text());
    // Rows gone from the list are gone from what a screen reader counts. With no screen reader
    // running Qt does not follow the list's changes in its cached view of it: start from a fresh one.
    typeText(w->Filter, u"пирог"_qs);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(list));
    list = QAccessible::queryAccessibleInterface(w->Stops);
    // After the fresh query, only the one matching row is counted.
    QCOMPARE(list->childCount(), 1);
    QCOMPARE(list->child(0)->text(QAccessible::Name), u"Пирогова"_qs);
    for (QPushButton *b : {w->FromButton, w->ToButton, w->CloseButton})
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), b->text());
    QVERIFY(!QAccessible::queryAccessibleInterface(w->Filter)->text(QAccessible::Name).isEmpty());
    // The summary: plain labels of the window, read as it comes up.
    for (SizedLabel *label : {w->Terminals, w->Count}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), label->text());
        // Neither label is a caption for some control: each is read on its own.
        QVERIFY(label->buddy() == nullptr);
    }
}

void TestRouteWindow::oneWindowAtATimeThatFindLeavesOpen()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    // A Find with the window open leaves it open.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(w->isVisible());
    TRouteForm *again = openRoute(u"ВГУ"_qs, u"39"_qs);
    // Opening another route returns the same window, and the main window then has exactly one
    // child of that type.
    QCOMPARE(again, w);
    QCOMPARE(form->findChildren<TRouteForm *>().size(), 1);
    QCOMPARE(w->route(), u"39"_qs);
}

void TestRouteWindow::closedByEscapeButtonAndExit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << u"escape"_qs;
    QTest::newRow("Закрыть") << u"close"_qs;
    QTest::newRow("Return on Закрыть") << u"return"_qs;
    QTest::newRow("Выход") << u"exit"_qs;
}

void TestRouteWindow::closedByEscapeButtonAndExit()
{
    QFETCH(QString, how);
    // A QPointer goes null once the window is deleted, so each way of closing is checked to
    // destroy the window, not just hide it.
    QPointer<TRouteForm> w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    if (how == u"escape"_qs)
        QTest::keyClick(w->Filter, Qt::Key_Escape);
    else if (how == u"close"_qs)
        QTest::mouseClick(w->CloseButton, Qt::LeftButton);
    else if (how == u"return"_qs)
        QTest::keyClick(w->CloseButton, Qt::Key_Return);
    else
        closeWith(form->Button3);
    // QTRY_VERIFY keeps the event loop running, since the deletion may come after the close call
    // has returned.
    QTRY_VERIFY(!w);
}

void TestRouteWindow::hiddenWithTheMainWindow()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    form->N7Click();  // to the tray (or minimized, with no tray)
    // N2Click brings the main window back, and the route window comes with it.
    form->N2Click();
    QVERIFY(form->isVisible());
    QVERIFY(w->isVisible());
    form->hide();
    // Hiding the main window hides the route window too, and showing it again brings the route
    // window back.
    QVERIFY(!w->isVisible());
    form->show();
    QVERIFY(w->isVisible());
    // Closed by its rider, it stays closed when the main window comes back.
    QPointer<TRouteForm> gone = w;
    w->close();
    form->hide();
    form->show();
    QTRY_VERIFY(!gone);
}

void TestRouteWindow::backFromTheTrayAfterADesktopMinimize()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    expectBackFromTheTrayWith(w);
}

// The two fields start at one left edge; the list shows whole rows only, as many as it promises.
void TestRouteWindow::fieldsAlignedRowsWhole()
{
    // A route of more stops than the list shows at once.
    TRouteForm *w = openRoute(u"Авторынок"_qs, u"81"_qs);
    QVERIFY(w);
    QCOMPARE(w->Filter->mapTo(w, QPoint()).x(), w->RouteBox->mapTo(w, QPoint()).x());
    // The route needs more stops than kShownRows, the number of rows the list shows at once, so
    // the list has to scroll.
    QVERIFY(w->Stops->count() > TRouteForm::kShownRows);
    // Rows are taken to have one height. With kShownRows rows of height h, the viewport must be
    // exactly kShownRows times h tall, which leaves no part row at the bottom.
    const int row = w->Stops->visualItemRect(w->Stops->item(0)).height();
    QVERIFY(row > 0);
    QCOMPARE(w->Stops->viewport()->height(), TRouteForm::kShownRows * row);
    // Scrolled to its end, the last row shows whole too.
    w->Stops->scrollToBottom();
    const QRect last = w->Stops->visualItemRect(w->Stops->item(w->Stops->count() - 1));
    // Scrolled to the end, the last row's rectangle must lie wholly inside the viewport.
    QVERIFY(w->Stops->viewport()->rect().contains(last));
}

void TestRouteWindow::saysSoWhenTheFilterMatchesNone()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    QVERIFY(!w->NoStops->isVisible());
    // setText triggers filtering just as typing does.
    w->Filter->setText(u"щщщщ"_qs);
    QCOMPARE(w->Stops->count(), 0);
    QVERIFY(w->NoStops->isVisible());
    QCOMPARE(w->NoStops->text(), u"нет таких остановок"_qs);
    // The empty state is also put in the list's accessible description, so a screen reader learns
    // of it.
    QCOMPARE(w->Stops->accessibleDescription(), u"нет таких остановок"_qs);
    QVERIFY(!w->FromButton->isEnabled());
    // Drawn as text, not greyed out: the darkest of it against the list's ground at 4.5:1.
    const QImage drawn = w->NoStops->grab().toImage();
    QVERIFY(contrast::legibility(drawn, drawn.rect()).ratio >= 4.5);
    w->Filter->setText(u"мира"_qs);
    QVERIFY(w->Stops->count() > 0);
    QVERIFY(!w->NoStops->isVisible());
    // Once rows come back, the description no longer carries the message.
    QVERIFY(w->Stops->accessibleDescription() != w->NoStops->text());
}

void TestRouteWindow::placedBesideTheMainWindow()
{
    TRouteForm *w = openRoute(u"Бахметьева"_qs, u"12а"_qs);
    QVERIFY(w);
    expectPlacedBeside(w);
}

QTEST_MAIN(TestRouteWindow)
#include "tst_routewindow.moc"
