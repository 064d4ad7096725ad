// The link "Как доехать с пересадкой" and the window it opens, on the real widgets (offscreen).
#include "columnrows.h"
#include "cooltrayicon.h"
#include "linklabel.h"
#include "messagebox.h"
#include "resultlist.h"
#include "routeinfo.h"
#include "rows.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tmainform.h"
#include "tperesadkiform.h"
#include "troutform.h"
#include "routestops.h"
#include "windowpalette.h"

#include "buildconfig.h"
#include "typing.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

const QString kLink = u"Как доехать с пересадкой"_qs;

void clickRow(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// A network of two ends joined only through many middle routes: "A" from the first stop meets each
// "Mi" at its own stop, each "Mi" meets "B" at another, "B" reaches the last stop.
QStringList manyMiddles(int middles)
{
    QStringList lines{u"Начало|A"_qs};
    for (int i = 0; i < middles; ++i) {
        lines.append(u"Въезд %1|A|M%1"_qs.arg(i));
        lines.append(u"Выезд %1|M%1|B"_qs.arg(i));
    }
    lines.append(u"Конец|B"_qs);
    return lines;
}

QString description(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
}

// The codes of the row shown below the list, leg by leg, line by line.
QStringList shownCodes(const TPeresadkiForm *w)
{
    QStringList codes;
    for (const QList<LinkLabel *> &leg : w->Codes) {
        for (const LinkLabel *link : leg)
            codes.append(link->text());
    }
    return codes;
}

// What choosing a row shows below the list, route by route: each code, and its terminals when known.
QString shownLegs(const TPeresadkiForm *w)
{
    QStringList lines;
    for (int i = 0; i < TPeresadkiForm::kMaxLegs; ++i) {
        for (qsizetype k = 0; k < w->Codes[i].size(); ++k) {
            const QString code = w->Codes[i].at(k)->text(), terminals = w->Terminals[i].at(k)->text();
            lines.append(terminals.isEmpty() ? code : code + u": "_qs + terminals);
        }
    }
    return lines.join(u"; "_qs);
}

// A form of its own over a small table, from its first stop to its last.
std::unique_ptr<TPeresadkiForm> formOver(const QStringList &lines, QWidget *owner)
{
    stops::Table table;
    const QStringList names = stops::load(lines, table);
    const int last = int(names.size()) - 1;
    return std::make_unique<TPeresadkiForm>(peresadki::rows(table, 0, last), names, 0, last, owner);
}

// One ride with many first routes, each calling at a stop of its own too: one row, a line a route.
QStringList manyFirstRoutes(int routes)
{
    QStringList codes;
    QStringList lines{u"Начало"_qs, u"Пересадка"_qs};
    for (int i = 0; i < routes; ++i) {
        lines[0] += u"|R%1"_qs.arg(i);
        lines[1] += u"|R%1"_qs.arg(i);
        lines.append(u"Своя %1|R%1"_qs.arg(i));
    }
    lines[1] += u"|Z"_qs;
    lines.append(u"Конец|Z"_qs);
    return lines;
}

// The texts of a window that a screen reader reads out as the window comes up: the labels shown
// that relate to no control. (Orca also passes over the shortest; these are all of them.)
QStringList standaloneTexts(QAccessibleInterface *node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (child->state().invisible)
            continue;
        if (child->role() == QAccessible::StaticText && child->relations().isEmpty()
            && !child->text(QAccessible::Name).isEmpty())
            out.append(child->text(QAccessible::Name));
        out += standaloneTexts(child);
    }
    return out;
}

}  // namespace

class TestPeresadkiForm : public StartedWindowTest
{
    Q_OBJECT

private slots:

    void linkOnlyAfterNoDirectRouteForTwoStops_data();
    void linkOnlyAfterNoDirectRouteForTwoStops();
    void linkLooksAndReadsLikeALink();
    void linkJoinsTheTabOrderAfterFind();

    void windowListsTheJourneys();
    void codesOpenTheirPages();
    void eachRouteLinksToAllItsStops();
    void allStopsLinkByKeyboardAndAssistiveTechnology();
    void keyboardAlone();
    void returnOnARowLeavesTheWindowOpen();
    void accessibilityTree();
    void comesUpReadingItsJourneyOnce();
    void rowsTellTheirRoutesAndTerminals();
    void descriptionsFollowTheJourneyShown();
    void twoChangesCutAndShownWhole_data();
    void twoChangesCutAndShownWhole();
    void manyRoutesALineEachScrolled();
    void standsStillAsTheCurrentRowMoves_data();
    void standsStillAsTheCurrentRowMoves();
    void rowsReadWholeInColumns_data();
    void rowsReadWholeInColumns();
    void saysSoWhenNothingJoins();
    void looksLikeTheMainWindow();
    void placedBesideTheMainWindow();

    void oneWindowAtATime();
    void closedByFindEscapeAndExit_data();
    void closedByFindEscapeAndExit();
    void hiddenWithTheMainWindow();
    void backFromTheTrayAfterADesktopMinimize();

private:
    TPeresadkiForm *openJourneys(const QString &a, const QString &b);
    TPeresadkiForm *shown() const { return form->findChild<TPeresadkiForm *>(); }
};

TPeresadkiForm *TestPeresadkiForm::openJourneys(const QString &a, const QString &b)
{
    chooseTwoStops(a, b);
    if (!form->Label12->isVisible())
        return nullptr;
    QTest::mouseClick(form->Label12, Qt::LeftButton, {}, QPoint(5, 5));
    TPeresadkiForm *w = shown();
    if (w && !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

void TestPeresadkiForm::linkOnlyAfterNoDirectRouteForTwoStops_data()
{
    QTest::addColumn<bool>("singleStop");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");  // empty: the first box's text is typed and matches no stop
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("link");

    QTest::newRow("two stops, no direct route")
        << false << u"Бахметьева"_qs << u"Репное"_qs << u"нет прямых"_qs << true;
    QTest::newRow("two stops with direct routes") << false << u"Бахметьева"_qs << u"Мира"_qs << u"2"_qs << false;
    QTest::newRow("one stop") << true << u"Бахметьева"_qs << u"Репное"_qs << u"1"_qs << false;
    QTest::newRow("two stops, no stop chosen in the first box")
        << false << QString() << u"Репное"_qs << u"0"_qs << false;
}

void TestPeresadkiForm::linkOnlyAfterNoDirectRouteForTwoStops()
{
    QFETCH(bool, singleStop);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, count);
    QFETCH(bool, link);
    QVERIFY(!form->Label12->isVisible());  // the start-up Find is single-stop
    form->CheckBox1->setChecked(singleStop);
    form->ComboBox2->setSelectedIndex(stop(b));
    if (a.isEmpty()) {
        form->ComboBox1->lineEdit()->selectAll();
        typeText(form->ComboBox1, u"Щ"_qs);
        QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    } else {
        form->ComboBox1->setSelectedIndex(stop(a));
    }
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Label8->text(), count);
    QCOMPARE(form->Label12->isVisible(), link);

    // A Find with direct routes takes it away again: the window looks as it always did.
    chooseTwoStops(u"Бахметьева"_qs, u"Мира"_qs);
    QVERIFY(!form->Label12->isVisible());
}

void TestPeresadkiForm::linkLooksAndReadsLikeALink()
{
    chooseTwoStops(u"Бахметьева"_qs, u"Репное"_qs);
    LinkLabel *link = form->Label12;
    QVERIFY(link->isVisible());
    QCOMPARE(link->text(), kLink);
    expectLooksAndReadsLikeALink(link);
    if (QTest::currentTestFailed())
        return;
    // In the empty result frame, clear of the route code's own place.
    const QRect onWindow(link->mapTo(form.get(), QPoint()), link->size());
    QVERIFY(form->GroupBox1->geometry().contains(onWindow));
    QVERIFY(!onWindow.intersects(QRect(form->number->mapTo(form.get(), QPoint()), form->number->size())));

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(link);
    QVERIFY(!iface->text(QAccessible::Description).isEmpty());
    // The frame keeps the two labels it always had.
    QCOMPARE(form->GroupBox1->findChildren<QLabel *>().size(), 2);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(shown());
}

void TestPeresadkiForm::linkJoinsTheTabOrderAfterFind()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    chooseTwoStops(u"Бахметьева"_qs, u"Репное"_qs);
    form->Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Label12);
    QTest::keyClick(form->Label12, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->CheckBox1);
    QTest::keyClick(form->CheckBox1, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->Label12);
    QTest::keyClick(form->Label12, Qt::Key_Return);
    QVERIFY(shown());
}

void TestPeresadkiForm::windowListsTheJourneys()
{
    TPeresadkiForm *w = openJourneys(u"Бахметьева"_qs, u"Репное"_qs);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"С пересадкой: Бахметьева → Репное"_qs);
    QCOMPARE(w->Ends->text(), u"«Бахметьева» → «Репное»"_qs);
    QVERIFY(w->Ends->isVisible());
    QVERIFY(w->isWindow());
    QCOMPARE(w->parentWidget(), form.get());
    QCOMPARE(w->Summary->text(), u"Прямых маршрутов нет. С одной пересадкой: 1 вариант в 1 строке."_qs);
    QCOMPARE(rows(w->Journeys), QStringList{u"12а до «Вокзал Воронеж I», там 16в"_qs});
    // The first row is chosen at once: its routes, their terminals and the change.
    QCOMPARE(shownCodes(w), (QStringList{u"12а"_qs, u"16в"_qs}));
    QCOMPARE(w->Terminals[0].at(0)->text(), u"Жел. Вокзал — Пирогова — Комарова"_qs);
    QCOMPARE(w->Changes[0]->text(), u"пересадка: «Вокзал Воронеж I»"_qs);
    QCOMPARE(w->Terminals[1].at(0)->text(), routeinfo::lookup(u"16в"_qs).value_or(QString()));
    QVERIFY(!w->Terminals[1].at(0)->text().isEmpty());
    QVERIFY(w->Codes[0].at(0)->isVisible());
    QVERIFY(!w->Legs[2]->isVisible());
    QVERIFY(!w->Changes[1]->isVisible());
    QVERIFY(!w->More->isVisible());
    QVERIFY(!w->ShowAll->isVisible());
    QVERIFY(w->Note->isVisible());
    // The main window's result stays as Find left it.
    QCOMPARE(form->Label8->text(), u"нет прямых"_qs);
    QCOMPARE(form->ListBox1->count(), 0);
}

void TestPeresadkiForm::codesOpenTheirPages()
{
    // Many rows: a row clicked shows each of its own routes, each code opens its route's page.
    const QString a = u"15 квартал (ТЦ Московский проспект)"_qs, b = u"Бахметьева"_qs;
    TPeresadkiForm *w = openJourneys(a, b);
    QVERIFY(w);
    const peresadki::Rows expected = peresadki::rows(form->ostanovki, stop(a), stop(b));
    QCOMPARE(w->Journeys->count(), expected.list.size());
    QVERIFY(w->Journeys->count() > 1);
    const int row = w->Journeys->count() - 1;
    clickRow(w->Journeys, row);
    QCOMPARE(shownCodes(w), peresadki::codesOf(expected.list.at(row)));
    const QString first = w->Codes[0].at(0)->text(), second = w->Codes[1].at(0)->text();
    QVERIFY(w->Journeys->item(row)->text().startsWith(first));
    QCOMPARE(w->Terminals[0].at(0)->text(), routeinfo::lookup(first).value_or(QString()));

    QTest::mouseClick(w->Codes[1].at(0), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(w->Codes[0].at(0), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(opened, (QStringList{routeinfo::routePageAddress(buildconfig::siteBase(), second),
                                  routeinfo::routePageAddress(buildconfig::siteBase(), first)}));
    QVERIFY(opened.first().startsWith(buildconfig::siteBase() + u"/list/"_qs));
    QCOMPARE(w->Codes[0].at(0)->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(w->Codes[0].at(0)->font().underline());
    QCOMPARE(w->Codes[0].at(0)->color(), QColor(0, 0, 160));
    QCOMPARE(w->Codes[0].at(0)->toolTip(), u"Открыть страницу на сайте"_qs);
}

// Beside each route the main window's own link to all its stops, opening the main window's route window.
void TestPeresadkiForm::eachRouteLinksToAllItsStops()
{
    const QString a = u"15 квартал (ТЦ Московский проспект)"_qs, b = u"Бахметьева"_qs;
    TPeresadkiForm *w = openJourneys(a, b);
    QVERIFY(w);
    clickRow(w->Journeys, w->Journeys->count() - 1);
    for (int leg = 0; leg < TPeresadkiForm::kMaxLegs; ++leg) {
        QCOMPARE(w->AllStops[leg].size(), w->Codes[leg].size());
        for (qsizetype k = 0; k < w->Codes[leg].size(); ++k) {
            const QString code = w->Codes[leg].at(k)->text();
            LinkLabel *link = w->AllStops[leg].at(k);
            QCOMPARE(link->text(),
                     TRouteForm::linkText(int(routeinfo::stopsOfRoute(form->ostanovki, code).stops.size())));
            expectLooksAndReadsLikeALink(link);
            // On its route's line, after the terminals, whole.
            QCOMPARE(link->y(), w->Codes[leg].at(k)->y());
            QVERIFY(link->x() >= w->Terminals[leg].at(k)->geometry().right());
            QVERIFY2(link->isVisible(), qPrintable(code));
            QVERIFY(description(link).contains(code));
        }
    }
    const QString first = w->Codes[0].at(0)->text(), second = w->Codes[1].at(0)->text();
    QVERIFY(first != second);

    QTest::mouseClick(w->AllStops[0].at(0), Qt::LeftButton, {}, QPoint(3, 3));
    QPointer<TRouteForm> route = form->findChild<TRouteForm *>();
    QVERIFY(route);
    QVERIFY(QTest::qWaitForWindowExposed(route));
    QCOMPARE(route->parentWidget(), form.get());
    QCOMPARE(route->windowTitle(), TRouteForm::title(first));
    QCOMPARE(route->shownStops(), routeinfo::stopsOfRoute(form->ostanovki, first).stops);
    QVERIFY(opened.isEmpty());  // no web page: the stops are the program's own
    // The other route's link shows that route in the same window; the journeys stay open.
    QTest::mouseClick(w->AllStops[1].at(0), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(form->findChildren<TRouteForm *>().size(), 1);
    QVERIFY(route);
    QCOMPARE(route->route(), second);
    QCOMPARE(route->windowTitle(), TRouteForm::title(second));
    QVERIFY(shown() && shown()->isVisible());

    // "Отсюда" searches from the stop as the main window's own link does: the new Find closes the journeys.
    route->Stops->setCurrentRow(0);
    const int from = route->shownStops().first();
    QTest::mouseClick(route->FromButton, Qt::LeftButton);
    QCOMPARE(form->ComboBox1->selectedIndex(), from);
    QTRY_VERIFY(!shown());
    QVERIFY(route);
}

void TestPeresadkiForm::allStopsLinkByKeyboardAndAssistiveTechnology()
{
    TPeresadkiForm *w = openJourneys(u"Бахметьева"_qs, u"Репное"_qs);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    LinkLabel *link = w->AllStops[1].at(0);
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    auto *route = form->findChild<TRouteForm *>();
    QVERIFY(route);
    QCOMPARE(route->route(), u"16в"_qs);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w->AllStops[0].at(0));
    QVERIFY(iface->state().focusable);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(route->route(), u"12а"_qs);
    QCOMPARE(form->findChildren<TRouteForm *>().size(), 1);

    // A journeys window of its own, with no stop table to count in, offers no such links.
    const auto bare = formOver(manyMiddles(1), form.get());
    for (const QList<LinkLabel *> &leg : bare->AllStops)
        QVERIFY(leg.isEmpty());
}

void TestPeresadkiForm::keyboardAlone()
{
    TPeresadkiForm *w = openJourneys(u"Бахметьева"_qs, u"Репное"_qs);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(QApplication::focusWidget(), w->Journeys);
    LinkLabel *first = w->Codes[0].at(0), *second = w->Codes[1].at(0);
    const QImage unfocused = first->grab().toImage();
    QTest::keyClick(w->Journeys, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first);
    QVERIFY(first->grab().toImage() != unfocused);  // the focus frame
    // Line by line: each code, then its route's stops.
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->AllStops[0].at(0));
    QCOMPARE(first->grab().toImage(), unfocused);
    QTest::keyClick(w->AllStops[0].at(0), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Return);
    QCOMPARE(opened, QStringList{buildconfig::siteBase() + u"/list/16v"_qs});
    QTest::keyClick(second, Qt::Key_Space);
    QCOMPARE(opened.size(), 2);
    // No third leg to stop at.
    QTest::keyClick(second, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->AllStops[1].at(0));
    QTest::keyClick(w->AllStops[1].at(0), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->CloseButton);
    QTest::keyClick(w->CloseButton, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->Journeys);
    QTest::keyClick(w->Journeys, Qt::Key_Escape);
    QTRY_VERIFY(!shown());
    QVERIFY(form->isVisible());
}

// Return and Enter on the list choose nothing to close: the window stays, on the row, even after
// «Закрыть» has had the focus (a dialog's default button would take them then).
void TestPeresadkiForm::returnOnARowLeavesTheWindowOpen()
{
    TPeresadkiForm *w = openJourneys(u"15 квартал (ТЦ Московский проспект)"_qs, u"Бахметьева"_qs);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->CloseButton->setFocus(Qt::TabFocusReason);
    w->Journeys->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(w->Journeys, Qt::Key_Down);
    QTest::keyClick(w->Journeys, Qt::Key_Return);
    QTest::keyClick(w->Journeys, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(shown(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->Journeys->currentRow(), 1);
}

// The window comes up heard as its title, its summary, the list and its current row: the row's
// routes, terminals and change stops are heard with the row (they tell that the list controls
// them), not read before it as texts of the window.
void TestPeresadkiForm::comesUpReadingItsJourneyOnce()
{
    TPeresadkiForm *w = openJourneys(u"15 квартал (ТЦ Московский проспект)"_qs, u"Бахметьева"_qs);
    QVERIFY(w);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(w);
    QVERIFY(!w->More->isVisible());
    QCOMPARE(standaloneTexts(window), (QStringList{w->Ends->text(), w->Summary->text(), w->Note->text()}));
    QVERIFY(!w->Changes[0]->text().isEmpty());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w->Journeys);
    for (SizedLabel *label : {w->Terminals[0].at(0), w->Terminals[1].at(0), w->Changes[0]}) {
        const auto controllers = QAccessible::queryAccessibleInterface(label)->relations(QAccessible::Controller);
        QCOMPARE(controllers.size(), 1);
        QCOMPARE(controllers.first().first, list);
    }
    // Another row shows labels of its own: they too are heard with their row only.
    w->Journeys->setCurrentRow(1);
    QCOMPARE(standaloneTexts(window), (QStringList{w->Ends->text(), w->Summary->text(), w->Note->text()}));
}

void TestPeresadkiForm::accessibilityTree()
{
    TPeresadkiForm *w = openJourneys(u"15 квартал (ТЦ Московский проспект)"_qs, u"Бахметьева"_qs);
    QVERIFY(w);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(w);
    QCOMPARE(window->text(QAccessible::Name), w->windowTitle());
    // A dialog's texts that name no control are what a screen reader reads as it comes up.
    QCOMPARE(window->role(), QAccessible::Dialog);
    QAccessibleInterface *summary = QAccessible::queryAccessibleInterface(w->Summary);
    QCOMPARE(summary->role(), QAccessible::StaticText);
    QCOMPARE(summary->text(QAccessible::Name), w->Summary->text());
    QVERIFY(summary->relations().isEmpty());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w->Journeys);
    QCOMPARE(list->text(QAccessible::Name), u"Варианты с пересадкой"_qs);
    QVERIFY(!list->text(QAccessible::Description).isEmpty());
    QCOMPARE(list->tableInterface()->rowCount(), w->Journeys->count());

    // A tool selects a row through the list: the routes follow, and the keys go on from it.
    const int last = w->Journeys->count() - 1;
    QVERIFY(last > 0);
    QVERIFY(list->tableInterface()->selectRow(last));
    const QString line = w->Journeys->item(last)->text();
    QVERIFY(line.startsWith(w->Codes[0].at(0)->text()));
    QCOMPARE(w->Journeys->currentRow(), last);

    LinkLabel *second = w->Codes[1].at(0);
    QAccessibleInterface *code = QAccessible::queryAccessibleInterface(second);
    QCOMPARE(code->role(), QAccessible::Link);
    QCOMPARE(code->text(QAccessible::Name), second->text());
    QVERIFY(code->state().focusable);
    code->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened, QStringList{routeinfo::routePageAddress(buildconfig::siteBase(), second->text())});
    QCOMPARE(QAccessible::queryAccessibleInterface(w->Terminals[0].at(0))->text(QAccessible::Name),
             w->Terminals[0].at(0)->text());
    QAccessibleInterface *close = QAccessible::queryAccessibleInterface(w->CloseButton);
    QCOMPARE(close->text(QAccessible::Name), u"Закрыть"_qs);
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!shown());
}

// Each row is heard with the routes and terminals that choosing it shows; a route the route table
// does not know is heard by its code alone.
void TestPeresadkiForm::rowsTellTheirRoutesAndTerminals()
{
    TPeresadkiForm *w = openJourneys(u"15 квартал (ТЦ Московский проспект)"_qs, u"Бахметьева"_qs);
    QVERIFY(w);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w->Journeys);
    QVERIFY(w->Journeys->count() > 1);
    for (int row = 0; row < w->Journeys->count(); ++row) {
        clickRow(w->Journeys, row);
        QVERIFY(!w->Terminals[0].at(0)->text().isEmpty());
        const QString heard = list->tableInterface()->cellAt(row, 0)->text(QAccessible::Description);
        QCOMPARE(heard, shownLegs(w));
        QVERIFY(heard.startsWith(w->Codes[0].at(0)->text() + u": "_qs + w->Terminals[0].at(0)->text()));
    }

    const auto unknown = formOver(manyMiddles(2), form.get());
    unknown->show();
    QVERIFY(QTest::qWaitForWindowExposed(unknown.get()));
    QCOMPARE(unknown->Journeys->item(0)->data(Qt::AccessibleDescriptionRole).toString(), u"A; M0; B"_qs);
    QCOMPARE(shownLegs(unknown.get()), u"A; M0; B"_qs);

    // A row of many routes is heard with every one of them, in the order they are shown.
    const auto many = formOver(manyFirstRoutes(3), form.get());
    QCOMPARE(many->Journeys->item(0)->data(Qt::AccessibleDescriptionRole).toString(), u"R0; R1; R2; Z"_qs);
    QCOMPARE(shownLegs(many.get()), u"R0; R1; R2; Z"_qs);
}

// A link, its terminals and its change say what they show, and nothing while they show nothing;
// an empty link has no tooltip to be read in place of a description.
void TestPeresadkiForm::descriptionsFollowTheJourneyShown()
{
    const auto leg = [](int n) { return u"Маршрут %1-й поездки; открыть его страницу на сайте"_qs.arg(n); };
    TPeresadkiForm *w = openJourneys(u"Бахметьева"_qs, u"Репное"_qs);
    QVERIFY(w);
    QCOMPARE(description(w->Codes[0].at(0)), leg(1));
    QCOMPARE(description(w->Codes[1].at(0)), leg(2));
    QVERIFY(w->Codes[2].isEmpty());
    QCOMPARE(w->Codes[0].at(0)->toolTip(), u"Открыть страницу на сайте"_qs);
    QCOMPARE(description(w->Terminals[0].at(0)), u"Конечные остановки маршрута"_qs);
    QCOMPARE(description(w->Changes[0]), u"Где пересесть"_qs);
    QCOMPARE(description(w->Changes[1]), QString());

    // The journey unchosen (Ctrl and a click): nothing shown, nothing described.
    QTest::mouseClick(w->Journeys->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w->Journeys->visualItemRect(w->Journeys->item(0)).center());
    QVERIFY(w->Journeys->selectedItems().isEmpty());
    for (int i = 0; i < TPeresadkiForm::kMaxLegs; ++i) {
        QVERIFY(w->Codes[i].isEmpty());
        QVERIFY(!w->Legs[i]->isVisible());
    }
    QVERIFY(w->findChildren<LinkLabel *>().isEmpty());
    QCOMPARE(description(w->Changes[0]), QString());

    // Three routes the route table does not know: each link described, no terminals to describe.
    const auto three = formOver(manyMiddles(1), form.get());
    for (int i = 0; i < TPeresadkiForm::kMaxLegs; ++i) {
        QCOMPARE(description(three->Codes[i].at(0)), leg(i + 1));
        QCOMPARE(three->Terminals[i].at(0)->text(), QString());
        QCOMPARE(description(three->Terminals[i].at(0)), QString());
    }
    QCOMPARE(description(three->Changes[1]), u"Где пересесть"_qs);
}

void TestPeresadkiForm::twoChangesCutAndShownWhole_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a click") << u"click"_qs;
    QTest::newRow("Space") << u"space"_qs;
    QTest::newRow("Return") << u"return"_qs;
    QTest::newRow("the button's action") << u"action"_qs;
}

// The best ten rows at first, the rest said in one line; "Показать все" brings them into the same
// list, by mouse, keyboard or assistive technology, and the window keeps its size.
void TestPeresadkiForm::twoChangesCutAndShownWhole()
{
    QFETCH(QString, how);
    stops::Table table;
    const QStringList names = stops::load(manyMiddles(35), table);
    const peresadki::Rows found = peresadki::rows(table, 0, int(names.size()) - 1);
    QCOMPARE(found.outcome, peresadki::Outcome::TwoChanges);
    TPeresadkiForm w(found, names, 0, int(names.size()) - 1, form.get());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), u"С пересадкой: Начало → Конец"_qs);
    QCOMPARE(
        w.Summary->text(),
        u"Прямых маршрутов нет, с одной пересадкой тоже не доехать. С двумя пересадками: 35 вариантов в 35 строках."_qs);
    QCOMPARE(w.Journeys->count(), 10);
    // Equal in every other way: the codes decide, as the result list orders them ("M10" before "M2").
    QCOMPARE(w.Journeys->item(0)->text(), u"A до «Въезд 0», там M0 до «Выезд 0», там B"_qs);
    QCOMPARE(w.Journeys->item(2)->text(), u"A до «Въезд 10», там M10 до «Выезд 10», там B"_qs);
    QVERIFY(w.More->isVisible());
    QCOMPARE(w.More->text(), u"И ещё 25 вариантов в 25 строках с двумя пересадками."_qs);
    QVERIFY(w.ShowAll->isVisible());
    QCOMPARE(w.ShowAll->text(), u"Показать все"_qs);
    QCOMPARE(w.Codes[2].at(0)->text(), u"B"_qs);
    QVERIFY(w.Codes[2].at(0)->isVisible());
    QCOMPARE(w.Changes[1]->text(), u"пересадка: «Выезд 0»"_qs);

    const QSize size = w.size();
    const QRect list(w.Journeys->mapTo(&w, QPoint()), w.Journeys->size());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (how == u"click") {
        QTest::mouseClick(w.ShowAll, Qt::LeftButton);
    } else if (how == u"action") {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(w.ShowAll);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), u"Показать все"_qs);
        QVERIFY(!button->text(QAccessible::Description).isEmpty());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    } else {
        // By Tab from the list, before the links of the row shown.
        QTest::keyClick(w.Journeys, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.ShowAll);
        QTest::keyClick(w.ShowAll, how == u"space" ? Qt::Key_Space : Qt::Key_Return);
    }
    QTRY_COMPARE(w.Journeys->count(), 35);  // an action's press comes as a click a moment later
    QStringList all;
    for (const peresadki::Row &row : found.list + found.more)
        all.append(peresadki::describe(row, names));
    QCOMPARE(rows(w.Journeys), all);
    QVERIFY(!w.More->isVisible());
    QVERIFY(!w.ShowAll->isVisible());
    // The reader goes on at the first row that was left off, in the list, which did not move.
    QCOMPARE(w.Journeys->currentRow(), 10);
    QCOMPARE(QApplication::focusWidget(), w.Journeys);
    QCOMPARE(shownCodes(&w), peresadki::codesOf(found.more.first()));
    QVERIFY(w.Journeys->viewport()->rect().contains(w.Journeys->visualItemRect(w.Journeys->item(10))));
    QCOMPARE(QRect(w.Journeys->mapTo(&w, QPoint()), w.Journeys->size()), list);
    QCOMPARE(w.size(), size);
    QTest::keyClick(w.Journeys, Qt::Key_End);
    QCOMPARE(shownCodes(&w), peresadki::codesOf(found.more.last()));
}

// Every route of a big row has a line of its own with its terminals; the leg scrolls, Tab walks
// every link in the order shown and brings each into view.
void TestPeresadkiForm::manyRoutesALineEachScrolled()
{
    const auto w = formOver(manyFirstRoutes(12), form.get());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->Journeys->count(), 1);
    QCOMPARE(w->Journeys->item(0)->text(), u"R0, R1, R10 и ещё 9 маршрутов до «Пересадка», там Z"_qs);
    QCOMPARE(w->Summary->text(), u"Прямых маршрутов нет. С одной пересадкой: 12 вариантов в 1 строке."_qs);
    QCOMPARE(w->Codes[0].size(), 12);
    QCOMPARE(w->Terminals[0].size(), 12);
    QCOMPARE(shownCodes(w.get()).mid(0, 3), (QStringList{u"R0"_qs, u"R1"_qs, u"R10"_qs}));
    // A line a route: each code level with its terminals, each below the one before.
    for (qsizetype k = 1; k < w->Codes[0].size(); ++k) {
        QCOMPARE(w->Terminals[0].at(k)->y(), w->Codes[0].at(k)->y());
        QVERIFY(w->Codes[0].at(k)->y() > w->Codes[0].at(k - 1)->y());
    }
    QScrollArea *leg = w->Legs[0];
    QVERIFY(leg->verticalScrollBar()->maximum() > 0);
    QVERIFY(leg->height() < leg->widget()->height());
    QCOMPARE(w->Legs[1]->verticalScrollBar()->maximum(), 0);  // one route: nothing to scroll

    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QWidget *at = w->Journeys;
    for (LinkLabel *link : w->Codes[0] + w->Codes[1]) {
        QTest::keyClick(at, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);
        if (w->Codes[0].contains(link)) {
            const QRect inView(link->mapTo(leg->viewport(), QPoint()), link->size());
            QVERIFY2(leg->viewport()->rect().contains(inView), qPrintable(link->text()));
        }
        at = link;
    }
    QTest::keyClick(at, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->CloseButton);
}

void TestPeresadkiForm::standsStillAsTheCurrentRowMoves_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // The pair with the most one-change rows; a pair whose rows differ much in their legs; the
    // pair with the most rows of all, two changes, all of them shown.
    QTest::newRow("one change, 152 rows") << u"Никитинская библиотека"_qs << u"Театральная"_qs;
    QTest::newRow("one change, legs of every size")
        << u"Ж/Д техникум"_qs << u"Московский проспект (ул. 45 Стрелковой дивизии)"_qs;
    QTest::newRow("two changes, every row shown") << u"Кафе \"Мельник\" (Лизюкова)"_qs << u"Сельмаш"_qs;
}

// Down, Up, Page Down, End and Home move the current row: the list, the details and the window keep
// their size and place, and the current row stays in the list's view.
void TestPeresadkiForm::standsStillAsTheCurrentRowMoves()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QVERIFY(stop(a) >= 0 && stop(b) >= 0);
    TPeresadkiForm *w = openJourneys(a, b);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    if (w->ShowAll->isVisible())
        QTest::mouseClick(w->ShowAll, Qt::LeftButton);
    QVERIFY(w->Journeys->count() > 20);
    const auto place = [](QWidget *widget) { return QRect(widget->mapTo(widget->window(), QPoint()), widget->size()); };
    const QRect list = place(w->Journeys), details = place(w->Details);
    const QSize size = w->size();
    QList<Qt::Key> keys(30, Qt::Key_Down);
    keys += QList<Qt::Key>(5, Qt::Key_Up);
    keys += QList<Qt::Key>(4, Qt::Key_PageDown);
    keys += {Qt::Key_End, Qt::Key_Up, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Down};
    int previous = w->Journeys->currentRow();
    for (qsizetype k = 0; k < keys.size(); ++k) {
        QTest::keyClick(w->Journeys, keys.at(k));
        QApplication::processEvents();  // a layout pass, should the details ask for another size
        const int current = w->Journeys->currentRow();
        const QString at = u"key %1, row %2"_qs.arg(k).arg(current);
        // Each key did move the row, where it had to go.
        switch (keys.at(k)) {
        case Qt::Key_Down:
            QCOMPARE(current, previous + 1);
            break;
        case Qt::Key_Up:
            QCOMPARE(current, previous - 1);
            break;
        case Qt::Key_PageDown:
            QVERIFY2(current > previous + 1, qPrintable(at));
            break;
        case Qt::Key_End:
            QCOMPARE(current, w->Journeys->count() - 1);
            break;
        default:
            QCOMPARE(current, 0);
        }
        previous = current;
        QVERIFY2(place(w->Journeys) == list, qPrintable(at));
        QVERIFY2(place(w->Details) == details, qPrintable(at));
        QVERIFY2(w->size() == size, qPrintable(at));
        QVERIFY2(w->Journeys->viewport()->rect().contains(w->Journeys->visualItemRect(w->Journeys->currentItem())),
                 qPrintable(at));
        // The details below are the current row's, inside their place.
        QVERIFY2(w->Journeys->item(current)->text().startsWith(w->Codes[0].at(0)->text()), qPrintable(at));
        for (int leg = 0; leg < TPeresadkiForm::kMaxLegs; ++leg) {
            if (w->Legs[leg]->isVisible())
                QVERIFY2(w->Details->rect().contains(
                             QRect(w->Legs[leg]->mapTo(w->Details, QPoint()), QSize(w->Legs[leg]->width(), 1))),
                         qPrintable(at));
        }
    }
}

void TestPeresadkiForm::rowsReadWholeInColumns_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("columns");
    QTest::newRow("one change") << u"Карла Маркса"_qs << u"ТЮЗ"_qs << 3;
    QTest::newRow("two changes, the longest rows") << u"Кафе \"Мельник\" (Лизюкова)"_qs << u"Сельмаш"_qs << 5;
}

// The rows stand in columns that line up, each part read whole in its column, with no scroll to the
// side, within the screen; the list reads each row as one sentence, its columns in order.
void TestPeresadkiForm::rowsReadWholeInColumns()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, columns);
    TPeresadkiForm *w = openJourneys(a, b);
    QVERIFY(w);
    if (w->ShowAll->isVisible())
        QTest::mouseClick(w->ShowAll, Qt::LeftButton);
    auto *delegate = qobject_cast<ColumnRows *>(w->Journeys->itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->widths().size(), columns);
    const QFontMetrics fm = w->Journeys->fontMetrics();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w->Journeys);
    for (int row = 0; row < w->Journeys->count(); ++row) {
        const QStringList parts = w->Journeys->item(row)->data(ColumnRows::kPartsRole).toStringList();
        QCOMPARE(parts.size(), columns);
        const QRect rect = w->Journeys->visualItemRect(w->Journeys->item(row));
        for (qsizetype c = 0; c < parts.size(); ++c) {
            const QRect needs = fm.boundingRect(QRect(0, 0, delegate->widths().at(c), 1 << 20), Qt::TextWordWrap,
                                                parts.at(c));
            QVERIFY2(needs.width() <= delegate->widths().at(c) && needs.height() <= rect.height(),
                     qPrintable(u"row %1, column %2: %3 needs %4 x %5 px, has %6 x %7"_qs.arg(row)
                                    .arg(c)
                                    .arg(parts.at(c))
                                    .arg(needs.width())
                                    .arg(needs.height())
                                    .arg(delegate->widths().at(c))
                                    .arg(rect.height())));
        }
        const QString heard = list->tableInterface()->cellAt(row, 0)->text(QAccessible::Name);
        QCOMPARE(heard, w->Journeys->item(row)->text());
        QVERIFY2(heard.startsWith(parts.first()), qPrintable(heard));
        qsizetype from = 0;
        for (const QString &part : parts) {
            const qsizetype at = heard.indexOf(part, from);
            QVERIFY2(at >= from, qPrintable(part));
            from = at + part.size();
        }
        QCOMPARE(from, heard.size());
    }
    // Every column whole in the list's view, no scroll bar to the side, the window within the screen.
    int right = 0;
    for (const int width : delegate->widths())
        right += width;
    QVERIFY(w->Journeys->viewport()->width() >= right);
    QVERIFY(!w->Journeys->horizontalScrollBar()->isVisible());
    QCOMPARE(w->Journeys->horizontalScrollBar()->maximum(), 0);
    QVERIFY(w->screen()->availableGeometry().width() >= w->frameGeometry().width());
}

void TestPeresadkiForm::saysSoWhenNothingJoins()
{
    // The shipped table's own: Выборгская and Дон-2 are not joined with two changes. The main
    // window says so in its result frame and offers no window to open.
    chooseTwoStops(u"Выборгская"_qs, u"Дон-2"_qs);
    QCOMPARE(form->Label8->text(), u"нет прямых"_qs);
    QVERIFY(!form->Label12->isVisible());
    QCOMPARE(form->descr->text(), u"нет пути с одной или двумя пересадками"_qs);
    QVERIFY(form->descr->isVisible());
    QVERIFY(form->GroupBox1->rect().contains(form->descr->geometry()));
    QCOMPARE(form->number->text(), QString());
    // Two stops joined again: the words go, the link comes back.
    chooseTwoStops(u"Бахметьева"_qs, u"Репное"_qs);
    QCOMPARE(form->descr->text(), QString());
    QVERIFY(form->Label12->isVisible());

    // A window made for such a pair all the same says so, with nothing to choose.
    const int a = stop(u"Выборгская"_qs), b = stop(u"Дон-2"_qs);
    stops::Table table;
    const QStringList names = stops::loadShipped(table);
    TPeresadkiForm w(peresadki::rows(table, a, b), names, a, b, form.get());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.Summary->text(), u"Между этими остановками нет пути даже с двумя пересадками."_qs);
    QCOMPARE(w.Ends->text(), u"«Выборгская» → «Дон-2»"_qs);
    QCOMPARE(w.Journeys->count(), 0);
    QVERIFY(!w.Journeys->isVisible());
    QVERIFY(w.Codes[0].isEmpty());
    QVERIFY(!w.Details->isVisible());
    QVERIFY(!w.Note->isVisible());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.CloseButton);
}

void TestPeresadkiForm::looksLikeTheMainWindow()
{
    TPeresadkiForm *w = openJourneys(u"Бахметьева"_qs, u"Репное"_qs);
    QVERIFY(w);
    const QPalette light = windowPalette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text}) {
        QCOMPARE(w->palette().color(role), light.color(role));
        QCOMPARE(w->Journeys->palette().color(role), light.color(role));
    }
    QCOMPARE(w->font().families(), form->font().families());
    QCOMPARE(w->font().pixelSize(), form->font().pixelSize());
    // Each text fits whole.
    for (const SizedLabel *label : w->findChildren<SizedLabel *>()) {
        if (label->isVisible())
            QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->objectName()));
    }
}

void TestPeresadkiForm::placedBesideTheMainWindow()
{
    TPeresadkiForm *w = openJourneys(u"Бахметьева"_qs, u"Репное"_qs);
    QVERIFY(w);
    expectPlacedBeside(w);
}

void TestPeresadkiForm::oneWindowAtATime()
{
    TPeresadkiForm *first = openJourneys(u"Бахметьева"_qs, u"Репное"_qs);
    QVERIFY(first);
    QPointer<TPeresadkiForm> old(first);
    QTest::mouseClick(form->Label12, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!old);
    QCOMPARE(form->findChildren<TPeresadkiForm *>().size(), 1);
}

void TestPeresadkiForm::closedByFindEscapeAndExit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a new Find") << u"find"_qs;
    QTest::newRow("Escape") << u"escape"_qs;
    QTest::newRow("Return on Закрыть") << u"return"_qs;
    QTest::newRow("keypad Enter on Закрыть") << u"enter"_qs;
    QTest::newRow("Space on Закрыть") << u"space"_qs;
    QTest::newRow("Выход") << u"exit"_qs;
}

void TestPeresadkiForm::closedByFindEscapeAndExit()
{
    QFETCH(QString, how);
    QPointer<TPeresadkiForm> w(openJourneys(u"Бахметьева"_qs, u"Репное"_qs));
    QVERIFY(w);
    if (how == u"find") {
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(form->Label8->text(), u"нет прямых"_qs);
        QVERIFY(form->Label12->isVisible());  // the same Find offers the link again
    } else if (how == u"escape") {
        QTest::keyClick(w.data(), Qt::Key_Escape);
    } else if (how == u"return" || how == u"enter" || how == u"space") {
        w->CloseButton->setFocus(Qt::TabFocusReason);
        if (how == u"space")
            QTest::keyClick(w->CloseButton, Qt::Key_Space);
        else if (how == u"enter")
            QTest::keyClick(w->CloseButton, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::keyClick(w->CloseButton, Qt::Key_Return);
    } else {
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }
    QVERIFY(!w || !w->isVisible());
    QTRY_VERIFY(!w);
}

void TestPeresadkiForm::hiddenWithTheMainWindow()
{
    CoolTrayIcon::setAvailabilityProbe([] { return true; });
    QPointer<TPeresadkiForm> w(openJourneys(u"Бахметьева"_qs, u"Репное"_qs));
    QVERIFY(w);
    form->N7->trigger();  // "Свернуть": into the tray
    QVERIFY(!form->isVisible());
    QVERIFY(w && !w->isVisible());
    form->N2->trigger();  // "Показать"
    QVERIFY(form->isVisible());
    QVERIFY(w && w->isVisible());
    QCOMPARE(rows(w->Journeys), QStringList{u"12а до «Вокзал Воронеж I», там 16в"_qs});
    form->N6->trigger();  // "Выход" in the tray menu
    QTRY_VERIFY(!w);
}

void TestPeresadkiForm::backFromTheTrayAfterADesktopMinimize()
{
    QPointer<TPeresadkiForm> w(openJourneys(u"Бахметьева"_qs, u"Репное"_qs));
    QVERIFY(w);
    expectBackFromTheTrayWith(w);
}

QTEST_MAIN(TestPeresadkiForm)
#include "tst_peresadkiform.moc"
