// Drives the real main window on the offscreen platform.
#include "linklabel.h"
#include "messagebox.h"
#include "resultlist.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tmainform.h"
#include "webaddress.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kFirstStop = u"15 квартал (ТЦ Московский проспект)"_qs;

// QTest::keyClicks drops Cyrillic letters: send each key with its text. Keys go
// to the box, as the keyboard's do: the box is its edit's focus proxy.
void typeText(StopBox *box, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void clickRow(ResultList *list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStart();
    void typingCompletesAndBackspaceClears();
    void typingIgnoresCaseAndShowsTheStopsSpelling();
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
    void findEmptiesTheRoute();
    void numberOpensRoutePage();
    void linksOpenAndLightUp();

    void screenReaderNames_data();
    void screenReaderNames();
    void stopBoxesAreLabelled();
    void labelsReadTheirTextEvenEmpty();
    void linksAreLinks_data();
    void linksAreLinks();
    void tabOrder();

private:
    int stop(const QString &name) const { return form->ComboBox1->findText(name, Qt::MatchExactly); }
    void chooseTwoStops(const QString &a, const QString &b);

    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    QStringList opened;
    QStringList errors;
};

void TestMainForm::init()
{
    opened.clear();
    errors.clear();
    setWebAddressOpener([this](const QString &address) { opened.append(address); });
    messagebox::setPresenter([this](messagebox::Kind, const QString &, const QString &text) { errors.append(text); });
    form = std::make_unique<TMainForm>(FormOptions{dir.filePath(u"options.ini"_qs), 1});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestMainForm::cleanup()
{
    form.reset();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    setWebAddressOpener({});
    messagebox::setPresenter({});
}

void TestMainForm::chooseTwoStops(const QString &a, const QString &b)
{
    QVERIFY(stop(a) >= 0 && stop(b) >= 0);
    form->CheckBox1->setChecked(false);
    form->ComboBox1->setSelectedIndex(stop(a));
    form->ComboBox2->setSelectedIndex(stop(b));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
}

void TestMainForm::firstStart()
{
    QCOMPARE(form->windowTitle(), u"ЗЕЛТА Воронеж"_qs);
    QCOMPARE(form->size(), QSize(491, 593));
    QVERIFY(form->CheckBox1->isChecked());
    QVERIFY(!form->ComboBox2->isEnabled());
    QCOMPARE(form->ComboBox1->count(), 290);
    QCOMPARE(form->ComboBox2->count(), 290);
    for (int i = 0; i < form->ComboBox1->count(); ++i)
        QCOMPARE(form->ComboBox2->itemText(i), form->ComboBox1->itemText(i));
    QCOMPARE(form->ComboBox1->selectedIndex(), 0);
    QCOMPARE(form->ComboBox1->currentText(), kFirstStop);
    QCOMPARE(form->ComboBox2->selectedIndex(), 0);  // the start-up Find copied the first box
    QCOMPARE(form->ComboBox2->currentText(), kFirstStop);
    QCOMPARE(form->ListBox1->codes(), (QStringList{u"16в"_qs, u"36"_qs, u"47"_qs, u"49"_qs, u"49б"_qs, u"50а"_qs,
                                                   u"80"_qs, u"85"_qs, u"95"_qs, u"9ка"_qs}));
    QVERIFY(form->ListBox1->selectedItems().isEmpty());
    QCOMPARE(form->Label8->text(), u"10"_qs);
    QCOMPARE(form->Label4->text(), u"290"_qs);
    QCOMPARE(form->number->text(), QString());
    QCOMPARE(form->descr->text(), QString());
}

void TestMainForm::typingCompletesAndBackspaceClears()
{
    QSignalSpy changes(form->ComboBox1, &StopBox::changed);
    form->ComboBox1->lineEdit()->selectAll();
    typeText(form->ComboBox1, u"Бах"_qs);
    QCOMPARE(changes.count(), 3);
    QCOMPARE(form->ComboBox1->currentText(), u"Бахметьева"_qs);
    QCOMPARE(form->ComboBox1->lineEdit()->selectedText(), u"метьева"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), stop(u"Бахметьева"_qs));
    QCOMPARE(form->ComboBox2->selectedIndex(), stop(u"Бахметьева"_qs));  // single-stop mode follows at once
    QCOMPARE(form->ComboBox2->currentText(), u"Бахметьева"_qs);

    // Backspace removes the completed part and does not complete again.
    QTest::keyClick(form->ComboBox1, Qt::Key_Backspace);
    QCOMPARE(changes.count(), 4);
    QCOMPARE(form->ComboBox1->currentText(), u"Бах"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QCOMPARE(form->ComboBox2->selectedIndex(), -1);

    // Typing on completes again; a letter no name continues with leaves no stop.
    typeText(form->ComboBox1, u"м"_qs);
    QCOMPARE(form->ComboBox1->currentText(), u"Бахметьева"_qs);
    typeText(form->ComboBox1, u"ы"_qs);
    QCOMPARE(form->ComboBox1->currentText(), u"Бахмы"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QCOMPARE(changes.count(), 6);
}

void TestMainForm::typingIgnoresCaseAndShowsTheStopsSpelling()
{
    form->ComboBox1->lineEdit()->selectAll();
    typeText(form->ComboBox1, u"ПЛ. з"_qs);
    QCOMPARE(form->ComboBox1->currentText(), u"пл. Заставы"_qs);
    QCOMPARE(form->ComboBox1->selectedIndex(), stop(u"пл. Заставы"_qs));
    // The first name in table order wins: "Беговая" comes before "Беговая (после ...)".
    form->ComboBox1->lineEdit()->selectAll();
    typeText(form->ComboBox1, u"бег"_qs);
    QCOMPARE(form->ComboBox1->currentText(), u"Беговая"_qs);
}

void TestMainForm::pickingFollowsInSingleStopModeWithoutSearching()
{
    const QStringList before = form->ListBox1->codes();
    QSignalSpy changes(form->ComboBox1, &StopBox::changed);
    form->ComboBox1->setFocus();
    QTest::keyClick(form->ComboBox1, Qt::Key_Down);  // the user steps to the next stop
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form->ComboBox1->selectedIndex(), 1);
    QCOMPARE(form->ComboBox2->selectedIndex(), 1);
    QCOMPARE(form->ComboBox2->currentText(), u"17 квартал"_qs);
    QCOMPARE(form->ListBox1->codes(), before);  // nothing searched until "Найти"
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->ListBox1->count(), 16);
    QCOMPARE(form->Label8->text(), u"16"_qs);
}

void TestMainForm::programmaticSelectionRaisesNoChange()
{
    QSignalSpy first(form->ComboBox1, &StopBox::changed);
    QSignalSpy second(form->ComboBox2, &StopBox::changed);
    form->ComboBox1->setSelectedIndex(5);
    form->ComboBox2->setSelectedIndex(7);
    form->ComboBox1->setSelectedIndex(-1);
    form->ComboBox1->setSelectedIndex(100000);
    QCOMPARE(first.count(), 0);
    QCOMPARE(second.count(), 0);
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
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
    QTest::addColumn<QString>("highlighted");

    const QString first = kFirstStop;
    const int all = int(first.size());
    QTest::newRow("full name replaces the text")
        << first << Route::Replace << 0 << all << u"17 квартал"_qs << u"17 квартал"_qs << u"17 квартал"_qs << QString();
    QTest::newRow("full name as the value") << first << Route::Value << 0 << 0 << u"Мира"_qs << u"Мира"_qs
                                            << u"Мира"_qs << QString();
    QTest::newRow("full name in other letter case")
        << first << Route::Replace << 0 << all << u"МИРА"_qs << u"Мира"_qs << u"Мира"_qs << QString();
    QTest::newRow("first letters complete")
        << first << Route::Replace << 0 << all << u"бах"_qs << u"Бахметьева"_qs << u"Бахметьева"_qs << u"метьева"_qs;
    QTest::newRow("inserted into a typed text complete")
        << u"Бх"_qs << Route::Insert << 1 << 0 << u"а"_qs << u"Бахметьева"_qs << u"Бахметьева"_qs << u"метьева"_qs;
    QTest::newRow("no name begins so") << first << Route::Replace << 0 << all << u"Щщщ"_qs << u"Щщщ"_qs << QString()
                                       << QString();
    QTest::newRow("deleting the end does not complete again")
        << u"Бахметьева"_qs << Route::Delete << 3 << 10 << QString() << u"Бах"_qs << QString() << QString();
    const QString longer = u"Беговая (после ост. Геологоразведка)"_qs;
    QTest::newRow("deleting to a full name selects it") << longer << Route::Delete << 7 << int(longer.size()) << QString()
                                                        << u"Беговая"_qs << u"Беговая"_qs << QString();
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
    QCOMPARE(edit->object(), box->lineEdit());
    QAccessibleEditableTextInterface *editable = edit->editableTextInterface();
    QVERIFY(editable);
    switch (route) {
    case Route::Replace: editable->replaceText(offset, end, text); break;
    case Route::Insert: editable->insertText(offset, text); break;
    case Route::Delete: editable->deleteText(offset, end); break;
    case Route::Value: edit->setText(QAccessible::Value, text); break;
    }

    QCOMPARE(box->currentText(), shown);
    QCOMPARE(box->selectedIndex(), selected.isEmpty() ? -1 : stop(selected));
    QCOMPARE(box->lineEdit()->selectedText(), highlighted);
    QCOMPARE(edit->textInterface()->text(0, edit->textInterface()->characterCount()), shown);
    QCOMPARE(changes.count(), 1);
    // Single-stop mode: the second box follows, as after typing.
    QCOMPARE(form->ComboBox2->selectedIndex(), box->selectedIndex());
}

// Find, pressed through its action too, searches the stop the box shows.
void TestMainForm::textSetFromOutsideIsFound()
{
    form->CheckBox1->setChecked(false);
    form->ComboBox2->setSelectedIndex(stop(u"Баррикадная"_qs));
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(form->ComboBox1->lineEdit());
    edit->editableTextInterface()->replaceText(0, edit->textInterface()->characterCount(), u"Волгоградская"_qs);
    QAccessibleInterface *find = QAccessible::queryAccessibleInterface(form->Button1);
    find->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The action clicks as the button's own shortcut does: pressed now, released shortly after.
    QTRY_COMPARE(form->ListBox1->codes(), (QStringList{u"136в"_qs, u"2н"_qs, u"3б"_qs, u"41"_qs, u"6"_qs, u"6м"_qs,
                                                   u"91"_qs}));
}

// A name that begins another, earlier name still selects its own stop when set whole.
void TestMainForm::fullNameSetFromOutsideSelectsItsOwnStop()
{
    QStringListModel names({u"Беговая (после моста)"_qs, u"Беговая"_qs, u"Мира"_qs});
    StopBox box(&names);
    box.setSelectedIndex(2);
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(box.lineEdit());
    edit->setText(QAccessible::Value, u"Беговая"_qs);
    QCOMPARE(box.selectedIndex(), 1);
    box.setSelectedIndex(2);
    edit->setText(QAccessible::Value, u"Бег"_qs);
    QCOMPARE(box.selectedIndex(), 0);
    QCOMPARE(box.currentText(), u"Беговая (после моста)"_qs);
}

void TestMainForm::modeSwitching()
{
    const QStringList before = form->ListBox1->codes();
    form->ComboBox1->setSelectedIndex(stop(u"Мира"_qs));
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(!form->CheckBox1->isChecked());
    QVERIFY(form->ComboBox2->isEnabled());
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
    QCOMPARE(form->ComboBox2->selectedIndex(), form->ComboBox1->selectedIndex());
}

void TestMainForm::twoStopFind_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("count");

    QTest::newRow("a code twice on one line") << u"Бахметьева"_qs << u"Мира"_qs << QStringList(2, u"12а"_qs) << u"2"_qs;
    QTest::newRow("no direct route") << u"Бахметьева"_qs << u"Репное"_qs << QStringList{} << u"нет прямых"_qs;
    QTest::newRow("trailing space does not match")
        << u"Волгоградская"_qs << u"Баррикадная"_qs
        << QStringList{u"136в"_qs, u"2н"_qs, u"3б"_qs, u"41"_qs, u"6"_qs, u"6м"_qs, u"91"_qs} << u"7"_qs;
    QTest::newRow("same stop twice: repeats squared")
        << u"Мира"_qs << u"Мира"_qs
        << QStringList{u"12а"_qs, u"12а"_qs, u"12а"_qs, u"12а"_qs, u"49б"_qs, u"49м"_qs, u"67"_qs, u"68"_qs,
                       u"76а"_qs, u"8"_qs}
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
    QVERIFY(form->ListBox1->selectedItems().isEmpty());
    QVERIFY(form->ComboBox2->isEnabled());
}

void TestMainForm::findWithoutSelectedStop_data()
{
    QTest::addColumn<bool>("singleStop");
    QTest::addColumn<QString>("typed");

    QTest::newRow("single stop, no match") << true << u"Щщщ"_qs;
    QTest::newRow("two stops, no match") << false << u"Щщщ"_qs;
    QTest::newRow("single stop, 10000 characters") << true << QString(10000, u'Б');
    QTest::newRow("two stops, text emptied") << false << QString();
}

void TestMainForm::findWithoutSelectedStop()
{
    QFETCH(bool, singleStop);
    QFETCH(QString, typed);
    form->CheckBox1->setChecked(singleStop);
    QLineEdit *edit = form->ComboBox1->lineEdit();
    edit->setFocus();
    edit->selectAll();
    if (typed.isEmpty()) {
        QTest::keyClick(form->ComboBox1, Qt::Key_Delete);
    } else {
        // Pasted, as a user would bring in a long text.
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(form->ComboBox1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text().size(), qMin(typed.size(), qsizetype(edit->maxLength())));
    }
    QCOMPARE(form->ComboBox1->selectedIndex(), -1);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->ListBox1->count(), 0);
    QCOMPARE(form->Label8->text(), u"нет прямых"_qs);
}

void TestMainForm::routeClickShowsDescription_data()
{
    QTest::addColumn<QString>("stopName");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");

    QTest::newRow("one of four sharing a text") << u"Цирк"_qs << u"1нв"_qs << u"Северный мост — ВОГРЭС — Северный мост"_qs;
    QTest::newRow("key not matched by its prefix") << u"Машмет"_qs << u"14в"_qs << u"Отрожка — Машмет"_qs;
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
    const int row = int(form->ListBox1->codes().indexOf(code));
    QVERIFY(row >= 0);
    clickRow(form->ListBox1, row);
    QCOMPARE(form->number->text(), code);
    QCOMPARE(form->descr->text(), description);
    // The labels take the size of their text, so nothing is cut.
    QVERIFY(form->descr->width() >= form->descr->sizeHint().width());
}

void TestMainForm::keyboardMoveShowsRoute()
{
    form->ListBox1->setFocus();
    clickRow(form->ListBox1, 0);
    QCOMPARE(form->number->text(), u"16в"_qs);
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    QCOMPARE(form->number->text(), u"36"_qs);
}

void TestMainForm::findEmptiesTheRoute()
{
    clickRow(form->ListBox1, 3);
    QCOMPARE(form->number->text(), u"49"_qs);
    QVERIFY(!form->descr->text().isEmpty());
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
    const QString list = QStringLiteral("https://zelta.example.org/list/");
    // Before any choice the label is empty: its area still opens the route list.
    form->numberClick();
    QCOMPARE(opened, QStringList{list});

    form->ComboBox1->setSelectedIndex(stop(u"Цирк"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(u"52ав"_qs)));
    QTest::mouseClick(form->number, Qt::LeftButton);
    QCOMPARE(opened.constLast(), list + u"52av"_qs);
    QCOMPARE(form->number->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(form->number->font().underline());
    QCOMPARE(form->number->color(), QColor(0, 0, 160));
    QCOMPARE(form->number->toolTip(), u"Открыть страницу на сайте"_qs);

    form->ComboBox1->setSelectedIndex(stop(u"Волгоградская"_qs));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(u"65 "_qs)));
    QTest::mouseClick(form->number, Qt::LeftButton);
    QCOMPARE(opened.constLast(), list + u"65 "_qs);

    // After a new Find the label is empty again.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->numberClick();
    QCOMPARE(opened.constLast(), list);
    // The route link does not light up under the mouse.
    QTest::mouseMove(form->number, QPoint(1, 1));
    QCOMPARE(form->number->color(), QColor(0, 0, 160));
}

void TestMainForm::linksOpenAndLightUp()
{
    const QColor blue(0, 0, 160), red(255, 0, 0);
    QCOMPARE(form->Label9->text(), u"Справочник маршрутов Воронежа ЗЕЛТА. Страница программы"_qs);
    QCOMPARE(form->Label7->text(),
             u"Обсуждение программы на форуме forum.example.net/ - вопросы/предложения/ошибки"_qs);
    QCOMPARE(form->Label9->color(), blue);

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
    QCOMPARE(opened, (QStringList{u"https://zelta.example.org/soft/"_qs,
                                  u"https://forum.example.net/index.php?showtopic=4355"_qs}));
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
    QTest::newRow("count, read by its text") << u"Label8"_qs << u"10"_qs << true;
    QTest::newRow("stops in the table") << u"Label4"_qs << u"290"_qs << true;
    QTest::newRow("joke") << u"Memo3"_qs << u"Анекдот"_qs << true;
    QTest::newRow("program page link")
        << u"Label9"_qs << u"Справочник маршрутов Воронежа ЗЕЛТА. Страница программы"_qs << true;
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
    QCOMPARE(!iface->text(QAccessible::Description).isEmpty(), described);
}

// On Linux a screen reader reads an editable box by its text and names it by the
// label it is labelled by.
void TestMainForm::stopBoxesAreLabelled()
{
    const QList<std::pair<QWidget *, QWidget *>> pairs{{form->ComboBox1, form->Label1}, {form->ComboBox2, form->Label2}};
    for (const auto &[box, label] : pairs) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        const auto labels = iface->relations(QAccessible::Label);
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
    QCOMPARE(description->role(), QAccessible::StaticText);

    clickRow(form->ListBox1, int(form->ListBox1->codes().indexOf(u"49"_qs)));
    QCOMPARE(code->text(QAccessible::Name), u"49"_qs);
    QCOMPARE(description->text(QAccessible::Name), form->descr->text());
    QVERIFY(!form->descr->text().isEmpty());

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(code->text(QAccessible::Name), QString());
    QCOMPARE(description->text(QAccessible::Name), QString());
    QCOMPARE(QAccessible::queryAccessibleInterface(form->Label6)->text(QAccessible::Name), u"Маршрутов найдено:"_qs);
}

void TestMainForm::linksAreLinks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("address");

    QTest::newRow("program page") << u"Label9"_qs << u"https://zelta.example.org/soft/"_qs;
    QTest::newRow("forum") << u"Label7"_qs << u"https://forum.example.net/index.php?showtopic=4355"_qs;
    QTest::newRow("route page") << u"number"_qs << u"https://zelta.example.org/list/52av"_qs;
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
    QCOMPARE(iface->text(QAccessible::Name), link->text());
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened, QStringList{address});
    QCOMPARE(form->ListBox1->codes(), before);
}

void TestMainForm::tabOrder()
{
    form->CheckBox1->setChecked(false);  // the second box takes focus only when enabled
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const QList<QWidget *> expected{form->ComboBox1, form->ComboBox2, form->Button1, form->CheckBox1, form->Button2,
                                    form->Button3,   form->Memo3,     form->ListBox1, form->ComboBox1};
    form->ComboBox1->setFocus();
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // An editable box keeps the focus in its line edit: name the control, not its part.
        while (focus && !expected.contains(focus))
            focus = focus->parentWidget();
        visited.append(focus ? focus->objectName() : u"?"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList names;
    for (const QWidget *w : expected)
        names.append(w->objectName());
    QCOMPARE(visited, names);
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
