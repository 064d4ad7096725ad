// Every way a stop box's selection moves, each with the signals it raises: the window
// searches on changed() and records its last choices on selectedIndexChanged().
#include "stopbox.h"

#include "typing.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <memory>

namespace {

// Two names where one begins the other, two that share their first letters.
const QStringList kNames = {u"Аптека"_qs, u"Бахметьева"_qs, u"Баррикадная"_qs, u"Беговая"_qs,
                            u"Беговая (после ост. Геологоразведка)"_qs, u"Мира"_qs};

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

private:
    QStringListModel names{kNames};
    std::unique_ptr<StopBox> box;
};

void TestStopBox::init()
{
    box = std::make_unique<StopBox>(&names);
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
    QTest::addColumn<QString>("what");   // the letters, key, stop or text of the move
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

    QTest::newRow("full name set from outside") << 1 << QString() << Move::SetText << u"Мира"_qs << 5 << u"Мира"_qs << 1 << 1;
    QTest::newRow("first letters set from outside complete")
        << none << QString() << Move::SetText << u"бег"_qs << 3 << u"Беговая"_qs << 1 << 1;
    QTest::newRow("shortened text set from outside leaves none")
        << 1 << QString() << Move::SetText << u"Бах"_qs << none << u"Бах"_qs << 1 << 1;
    QTest::newRow("the shown text set again changes nothing")
        << 1 << QString() << Move::SetText << u"Бахметьева"_qs << 1 << u"Бахметьева"_qs << 0 << 0;

    QTest::newRow("set by the program") << 1 << QString() << Move::SetByProgram << u"5"_qs << 5 << u"Мира"_qs << 1 << 0;
    QTest::newRow("set by the program to none") << 1 << QString() << Move::SetByProgram << u"-1"_qs << none << QString()
                                                << 1 << 0;
    QTest::newRow("set by the program past the table") << 1 << QString() << Move::SetByProgram << u"99"_qs << none
                                                       << QString() << 1 << 0;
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
    case Move::Key: {
        const QHash<QString, Qt::Key> keys = {{u"Backspace"_qs, Qt::Key_Backspace},
                                              {u"Delete"_qs, Qt::Key_Delete},
                                              {u"Down"_qs, Qt::Key_Down},
                                              {u"Up"_qs, Qt::Key_Up}};
        QVERIFY(keys.contains(what));
        QTest::keyClick(box.get(), keys.value(what));
        break;
    }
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

QTEST_MAIN(TestStopBox)
#include "tst_stopbox.moc"
