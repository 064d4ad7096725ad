// Every way a stop box's selection moves, each with the signals it raises: the window
// searches on changed() and records its last choices on selectedIndexChanged().
#include "stopbox.h"
#include "windowpalette.h"

#include "contrast.h"
#include "typing.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <memory>

namespace {

// Two names where one begins the other, two that share their first letters; two that share
// a word no name begins with.
const QStringList kNames = {
    u"Аптека"_qs, u"Бахметьева"_qs,     u"Баррикадная"_qs,  u"Беговая"_qs, u"Беговая (после ост. Геологоразведка)"_qs,
    u"Мира"_qs,   u"Площадь Ленина"_qs, u"Улица Ленина"_qs, u"Цирк"_qs};

// The box's list of matches, once the rider's typing has made it.
QAbstractItemView *matchList(const StopBox *box)
{
    const auto *completer = box->findChild<QCompleter *>();
    return completer ? completer->popup() : nullptr;
}

bool matchListShown(const StopBox *box)
{
    const QAbstractItemView *list = matchList(box);
    return list && list->isVisible();
}

QStringList rows(const QAbstractItemView *list)
{
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts.append(list->model()->index(row, 0).data().toString());
    return texts;
}

Qt::Key keyNamed(const QString &name)
{
    static const QHash<QString, Qt::Key> keys = {{u"Backspace"_qs, Qt::Key_Backspace}, {u"Delete"_qs, Qt::Key_Delete},
                                                 {u"Down"_qs, Qt::Key_Down},           {u"Up"_qs, Qt::Key_Up},
                                                 {u"Return"_qs, Qt::Key_Return},       {u"Escape"_qs, Qt::Key_Escape}};
    return keys.value(name, Qt::Key_unknown);
}

// How the selection is moved in a row.
enum class Move {
    Type,          // letters typed at the caret
    Key,           // one editing or stepping key
    Pick,          // a stop chosen in the open list
    SetText,       // the edit's text set from outside, as an accessibility tool does
    SetByProgram,  // setSelectedIndex
};

}  // namespace

Q_DECLARE_METATYPE(Move)

class TestStopBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectionMoves_data();
    void selectionMoves();
    void matchListKeys_data();
    void matchListKeys();
    void matchListRows_data();
    void matchListRows();
    void clickPicksAMatch();
    void matchListIsTheBoxsOwnList();
    void eachKeyIsToldOnce_data();
    void eachKeyIsToldOnce();
    void longNameShownWhole();

private:
    QStringListModel names{kNames};
    std::unique_ptr<StopBox> box;
};

void TestStopBox::init()
{
    box = std::make_unique<StopBox>(&names);
    box->setPalette(windowPalette());  // as the window gives it
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
}

void TestStopBox::cleanup()
{
    box.reset();
}

void TestStopBox::selectionMoves_data()
{
    QTest::addColumn<int>("start");      // set by the program before the row begins; its text all highlighted
    QTest::addColumn<QString>("typed");  // then typed before the row begins
    QTest::addColumn<Move>("move");
    QTest::addColumn<QString>("what");  // the letters, key, stop or text of the move
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("selectionSignals");  // selectedIndexChanged
    QTest::addColumn<int>("changeSignals");     // changed

    const int none = -1;
    QTest::newRow("typing from none completes to a stop")
        << none << QString() << Move::Type << u"Бах"_qs << 1 << u"Бахметьева"_qs << 1 << 3;
    QTest::newRow("typing over a stop moves to another, step by step")
        << 5 << QString() << Move::Type << u"Бег"_qs << 3 << u"Беговая"_qs << 2 << 3;
    QTest::newRow("typing the selected stop's letters keeps it")
        << 1 << QString() << Move::Type << u"бах"_qs << 1 << u"Бахметьева"_qs << 0 << 3;
    QTest::newRow("typing what no stop begins with leaves none")
        << 5 << QString() << Move::Type << u"Я"_qs << none << u"Я"_qs << 1 << 1;
    QTest::newRow("typing on past a completion leaves none")
        << none << u"Бахм"_qs << Move::Type << u"ы"_qs << none << u"Бахмы"_qs << 1 << 1;
    QTest::newRow("typing on past a completion keeps the typed case")
        << none << u"бахм"_qs << Move::Type << u"ы"_qs << none << u"бахмы"_qs << 1 << 1;
    QTest::newRow("typing a word inside a name selects nothing yet")
        << 5 << QString() << Move::Type << u"ленина"_qs << none << u"ленина"_qs << 1 << 6;
    QTest::newRow("typing with none before and after")
        << none << QString() << Move::Type << u"Я"_qs << none << u"Я"_qs << 0 << 1;

    QTest::newRow("Backspace after a completion leaves none")
        << none << u"Бах"_qs << Move::Key << u"Backspace"_qs << none << u"Бах"_qs << 1 << 1;
    QTest::newRow("Delete after a completion leaves none")
        << none << u"Бах"_qs << Move::Key << u"Delete"_qs << none << u"Бах"_qs << 1 << 1;
    QTest::newRow("stepping down to the next stop")
        << 1 << QString() << Move::Key << u"Down"_qs << 2 << u"Баррикадная"_qs << 1 << 1;
    QTest::newRow("stepping up to the stop before")
        << 1 << QString() << Move::Key << u"Up"_qs << 0 << u"Аптека"_qs << 1 << 1;

    QTest::newRow("picking another stop") << 1 << QString() << Move::Pick << u"Мира"_qs << 5 << u"Мира"_qs << 1 << 1;
    QTest::newRow("picking a stop after typing")
        << none << u"Бах"_qs << Move::Pick << u"Беговая"_qs << 3 << u"Беговая"_qs << 1 << 1;
    QTest::newRow("picking the selected stop again")
        << 5 << QString() << Move::Pick << u"Мира"_qs << 5 << u"Мира"_qs << 0 << 1;

    QTest::newRow("full name set from outside")
        << 1 << QString() << Move::SetText << u"Мира"_qs << 5 << u"Мира"_qs << 1 << 1;
    QTest::newRow("first letters set from outside complete")
        << none << QString() << Move::SetText << u"бег"_qs << 3 << u"Беговая"_qs << 1 << 1;
    QTest::newRow("shortened text set from outside leaves none")
        << 1 << QString() << Move::SetText << u"Бах"_qs << none << u"Бах"_qs << 1 << 1;
    QTest::newRow("the shown text set again changes nothing")
        << 1 << QString() << Move::SetText << u"Бахметьева"_qs << 1 << u"Бахметьева"_qs << 0 << 0;

    QTest::newRow("set by the program") << 1 << QString() << Move::SetByProgram << u"5"_qs << 5 << u"Мира"_qs << 1 << 0;
    QTest::newRow("set by the program to none")
        << 1 << QString() << Move::SetByProgram << u"-1"_qs << none << QString() << 1 << 0;
    QTest::newRow("set by the program past the table")
        << 1 << QString() << Move::SetByProgram << u"99"_qs << none << QString() << 1 << 0;
    QTest::newRow("set by the program to the selected stop")
        << 5 << QString() << Move::SetByProgram << u"5"_qs << 5 << u"Мира"_qs << 0 << 0;
}

void TestStopBox::selectionMoves()
{
    QFETCH(int, start);
    QFETCH(QString, typed);
    QFETCH(Move, move);
    QFETCH(QString, what);
    QFETCH(int, selected);
    QFETCH(QString, shown);
    QFETCH(int, selectionSignals);
    QFETCH(int, changeSignals);

    box->setSelectedIndex(start);
    box->lineEdit()->selectAll();
    typeText(box.get(), typed);
    QSignalSpy selection(box.get(), &StopBox::selectedIndexChanged);
    QSignalSpy changes(box.get(), &StopBox::changed);
    // Each selectedIndexChanged must find the new position already in place.
    QList<int> seen;
    connect(box.get(), &StopBox::selectedIndexChanged, this, [&] { seen.append(box->selectedIndex()); });

    switch (move) {
    case Move::Type:
        typeText(box.get(), what);
        break;
    case Move::Key:
        QVERIFY(keyNamed(what) != Qt::Key_unknown);
        QTest::keyClick(box.get(), keyNamed(what));
        break;
    case Move::Pick: {
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(names.index(int(kNames.indexOf(what)), 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        break;
    }
    case Move::SetText:
        box->lineEdit()->setText(what);
        break;
    case Move::SetByProgram:
        box->setSelectedIndex(what.toInt());
        break;
    }

    QCOMPARE(box->selectedIndex(), selected);
    QCOMPARE(box->currentText(), shown);
    QCOMPARE(selection.count(), selectionSignals);
    QCOMPARE(changes.count(), changeSignals);
    if (selectionSignals > 0)
        QCOMPARE(seen.constLast(), selected);
}

void TestStopBox::matchListKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<int>("changeSignals");  // while the keys are pressed

    const int none = -1;
    const QStringList enter{u"Return"_qs};
    QTest::newRow("Return takes the best match") << u"ленина"_qs << enter << 6 << u"Площадь Ленина"_qs << false << 1;
    QTest::newRow("Down, then Return takes the next")
        << u"ленина"_qs << QStringList{u"Down"_qs, u"Return"_qs} << 7 << u"Улица Ленина"_qs << false << 1;
    QTest::newRow("Down stops on the last")
        << u"ленина"_qs << QStringList{u"Down"_qs, u"Down"_qs, u"Down"_qs, u"Return"_qs} << 7 << u"Улица Ленина"_qs
        << false << 1;
    QTest::newRow("Up stops on the first") << u"ленина"_qs << QStringList{u"Down"_qs, u"Up"_qs, u"Up"_qs, u"Return"_qs}
                                           << 6 << u"Площадь Ленина"_qs << false << 1;
    QTest::newRow("Escape keeps the typed text")
        << u"ленина"_qs << QStringList{u"Escape"_qs} << none << u"ленина"_qs << false << 0;
    QTest::newRow("the other layout") << u",fhhbrflyfz"_qs << enter << 2 << u"Баррикадная"_qs << false << 1;
    QTest::newRow("Latin letters") << u"tsirk"_qs << enter << 8 << u"Цирк"_qs << false << 1;
    QTest::newRow("a slip") << u"Бахметева"_qs << enter << 1 << u"Бахметьева"_qs << false << 1;
    QTest::newRow("typing on after the list opened")
        << u"леннина пл"_qs << enter << 6 << u"Площадь Ленина"_qs << false << 1;
    QTest::newRow("no stop matches: Return takes nothing") << u"щщщщ"_qs << enter << none << u"щщщщ"_qs << true << 0;
    QTest::newRow("a prefix completes inline, with no list")
        << u"Бах"_qs << QStringList{} << 1 << u"Бахметьева"_qs << false << 0;
    QTest::newRow("Backspace to a prefix closes the list")
        << u"Бахмы"_qs << QStringList{u"Backspace"_qs} << none << u"Бахм"_qs << false << 1;
    QTest::newRow("one letter opens no list") << u"Щ"_qs << QStringList{} << none << u"Щ"_qs << false << 0;
}

// The list takes no keys of its own: the box keeps the keyboard and moves in the list.
void TestStopBox::matchListKeys()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, keys);
    QFETCH(int, selected);
    QFETCH(QString, shown);
    QFETCH(bool, listShown);
    QFETCH(int, changeSignals);

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    typeText(box.get(), typed);
    QSignalSpy changes(box.get(), &StopBox::changed);
    for (const QString &key : std::as_const(keys)) {
        QVERIFY(keyNamed(key) != Qt::Key_unknown);
        QTest::keyClick(box.get(), keyNamed(key));
    }
    QCOMPARE(box->selectedIndex(), selected);
    QCOMPARE(box->currentText(), shown);
    QCOMPARE(matchListShown(box.get()), listShown);
    QCOMPARE(changes.count(), changeSignals);
    QVERIFY(box->hasFocus());
}

void TestStopBox::matchListRows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("canTake");

    QTest::newRow("matches best first, ties in table order")
        << u"ленина"_qs << QStringList{u"Площадь Ленина"_qs, u"Улица Ленина"_qs} << true;
    QTest::newRow("every word, in any order, before a name without a word riders add")
        << u"ленина улица"_qs << QStringList{u"Улица Ленина"_qs, u"Площадь Ленина"_qs} << true;
    QTest::newRow("no stop matches") << u"щщщщ"_qs << QStringList{StopBox::noMatchText()} << false;
    QTest::newRow("a run of one letter") << u"аааааа"_qs << QStringList{StopBox::noMatchText()} << false;
    QTest::newRow("signs only") << u"!!!"_qs << QStringList{StopBox::noMatchText()} << false;
    QTest::newRow("a declined name") << u"у Бахметьевой"_qs << QStringList{u"Бахметьева"_qs} << true;
}

void TestStopBox::matchListRows()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QFETCH(bool, canTake);
    box->lineEdit()->selectAll();
    typeText(box.get(), typed);
    QAbstractItemView *list = matchList(box.get());
    QVERIFY(list && list->isVisible());
    QCOMPARE(::rows(list), rows);
    const QModelIndex first = list->model()->index(0, 0);
    QCOMPARE(bool(first.flags() & Qt::ItemIsEnabled), canTake);
    QCOMPARE(list->currentIndex() == first, canTake);  // the best match is current
    // The list stays legible: it takes the window's colours and is wide enough for its names.
    QCOMPARE(list->palette().color(QPalette::Text), box->palette().color(QPalette::Text));
    QCOMPARE(list->palette().color(QPalette::Base), box->palette().color(QPalette::Base));
    QVERIFY(list->width() >= list->sizeHintForColumn(0));
    // Its first row, current or a message, reads at 4.5:1 at least as drawn.
    const QImage drawn = list->viewport()->grab().toImage();
    const contrast::Legibility l = contrast::legibility(drawn, list->visualRect(first));
    QVERIFY2(l.ratio >= 4.5, qPrintable(u"%1:1"_qs.arg(l.ratio, 0, 'f', 2)));
}

void TestStopBox::clickPicksAMatch()
{
    QSignalSpy changes(box.get(), &StopBox::changed);
    typeText(box.get(), u"ленина"_qs);
    QAbstractItemView *list = matchList(box.get());
    QVERIFY(list && list->isVisible());
    changes.clear();
    const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(box->selectedIndex(), 7);
    QCOMPARE(box->currentText(), u"Улица Ленина"_qs);
    QCOMPARE(changes.count(), 1);
    QTRY_VERIFY(!list->isVisible());
}

// Assistive technology meets the list as a list of items named by the stops, the current one selected.
void TestStopBox::matchListIsTheBoxsOwnList()
{
    QAccessible::setActive(true);
    box->setAccessibleName(u"Откуда"_qs);
    typeText(box.get(), u"ленина"_qs);
    QAbstractItemView *list = matchList(box.get());
    QVERIFY(list && list->isVisible());
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(list);
    QVERIFY(access);
    QCOMPARE(access->role(), QAccessible::List);
    QCOMPARE(access->text(QAccessible::Name), u"Откуда"_qs);
    QCOMPARE(access->childCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QAccessibleInterface *item = access->child(row);
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), kNames.at(6 + row));
        QCOMPARE(item->state().selected, row == 0);
    }
    QTest::keyClick(box.get(), Qt::Key_Down);
    QVERIFY(access->child(1)->state().selected);
    QVERIFY(!access->child(0)->state().selected);
    QVERIFY(box->hasFocus() || !box->isActiveWindow());  // the keyboard stays with the box
}

void TestStopBox::eachKeyIsToldOnce_data()
{
    QTest::addColumn<QString>("typed");  // before the key, into the box's whole text
    QTest::addColumn<QString>("key");    // a letter, or a key's name
    QTest::addColumn<QString>("said");   // by the box itself; empty: by the edit's own events alone

    QTest::newRow("a letter that completes: read as a completion") << QString() << u"б"_qs << QString();
    QTest::newRow("a letter that keeps the completion") << u"б"_qs << u"а"_qs << QString();
    QTest::newRow("a letter that moves to another stop") << u"ба"_qs << u"р"_qs << QString();
    QTest::newRow("a completion whose highlight appears earlier in the name")
        << u"бахметье"_qs << u"в"_qs << u"Бахметьева"_qs;
    QTest::newRow("a name typed to its end is confirmed") << u"мир"_qs << u"а"_qs << u"Мира"_qs;
    QTest::newRow("a letter no stop begins with") << QString() << u"я"_qs << u"нет такой остановки: я"_qs;
    QTest::newRow("Backspace over the completion: what is left") << u"бах"_qs << u"Backspace"_qs << u"Бах"_qs;
    QTest::newRow("the list of matches open: its row is heard") << u"ленин"_qs << u"а"_qs << QString();
}

// Orca reads a completion whole from the edit's own events (proven with Orca itself, end to end);
// what it does not read out, the box says itself, once, ending in what the box holds. (Offscreen,
// Qt sends no accessibility events, so their order is left to the end-to-end scenarios.)
void TestStopBox::eachKeyIsToldOnce()
{
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, said);
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    box->setFocus();
    box->lineEdit()->selectAll();
    typeText(box.get(), typed);
    QWidget *speech = box->findChild<QWidget *>(u"Announcement"_qs);
    if (speech)
        speech->hide();

    if (keyNamed(key) != Qt::Key_unknown)
        QTest::keyClick(box.get(), keyNamed(key));
    else
        typeText(box.get(), key);

    speech = box->findChild<QWidget *>(u"Announcement"_qs);
    QCOMPARE(speech && speech->isVisible(), !said.isEmpty());
    if (said.isEmpty())
        return;
    QCOMPARE(speech->accessibleName(), said);
    QVERIFY(said.endsWith(box->lineEdit()->text()));
    QCOMPARE(QAccessible::queryAccessibleInterface(speech)->role(), QAccessible::Notification);
    QVERIFY(!speech->hasFocus() && box->hasFocus());  // said where the rider is
}

// A box narrower than a name: its drop-down list shows the name whole, and while the box holds it,
// its tooltip and description give it whole; a name that fits leaves them as they were.
void TestStopBox::longNameShownWhole()
{
    const QString description = u"Выберите остановку"_qs;
    const int longest = 4;  // "Беговая (после ост. Геологоразведка)"
    StopBox narrow(&names);
    narrow.setAccessibleDescription(description);
    narrow.setFixedWidth(120);
    narrow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&narrow));

    narrow.setSelectedIndex(longest);
    QCOMPARE(narrow.toolTip(), kNames.at(longest));
    QVERIFY(narrow.accessibleDescription().startsWith(kNames.at(longest)));
    QVERIFY(narrow.accessibleDescription().endsWith(description));
    narrow.setSelectedIndex(5);  // "Мира"
    QCOMPARE(narrow.toolTip(), QString());
    QCOMPARE(narrow.accessibleDescription(), description);

    narrow.showPopup();
    QAbstractItemView *list = narrow.view();
    QTRY_VERIFY(list->isVisible());
    const QRect row = list->visualRect(list->model()->index(longest, 0));
    QVERIFY2(list->viewport()->width() >= list->fontMetrics().horizontalAdvance(kNames.at(longest)),
             qPrintable(u"%1 px for %2 px of text"_qs.arg(list->viewport()->width())
                            .arg(list->fontMetrics().horizontalAdvance(kNames.at(longest)))));
    QVERIFY(row.width() > narrow.width());
    narrow.hidePopup();
}

QTEST_MAIN(TestStopBox)
#include "tst_stopbox.moc"
