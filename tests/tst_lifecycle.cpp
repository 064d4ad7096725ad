// Start, exit, settings, the joke panel, the About box and the tray, through the real window.
#include "cooltrayicon.h"
#include "errorbox.h"
#include "jokes.h"
#include "messagebox.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tmainform.h"
#include "traywatch.h"

#include "buildconfig.h"
#include "files.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <set>
#include <stdexcept>

using testfiles::readAll;
using testfiles::writeAll;

namespace {

// Lets what the window deferred to the loop (hiding itself to the tray) run, however slow the
// machine: a hide that did not come by then never comes.
void runDeferred()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The memo at start holds the joke and one line break after it.
QString jokeAtStart(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    return text.endsWith(u'\n') ? text.chopped(1) : u"<no line break after: "_qs + text + u'>';
}

}  // namespace

class TestLifecycle : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void noFileStartsOnTheFirstStopAndWritesItBack();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void otherContentOfTheFileIsKept();
    void unwritableFileShowsTheErrorAndStillEnds();
    void fileUnreadableAtStartIsNeverReplaced_data();
    void fileUnreadableAtStartIsNeverReplaced();

    void jokeAtStartAndOnRequest();
    void everyJokeCanAppear();
    void jokeMenuAndKeyboard();

    void aboutFromButtonAndTray();
    void trayMenu();
    void minimizeHidesToTrayOnlyWithATray();
    void trayGoneShowsTheHiddenWindow_data();
    void trayGoneShowsTheHiddenWindow();
    void trayGoneLeavesAShownWindowAlone();
    void exitWhileHiddenWritesSettings();

    void errorBoxRule_data();
    void errorBoxRule();
    void boxesTakeTheWindowFont_data();
    void boxesTakeTheWindowFont();
};

// With no settings file the window opens on its defaults: single-stop mode, the first stop, and
// the count of that stop's routes. Exit then writes the four lines the defaults give: select=1
// because the box is checked, and 0 for both positions. No box is shown.
void TestLifecycle::noFileStartsOnTheFirstStopAndWritesItBack()
{
    start();
    QVERIFY(form->CheckBox1->isChecked());
    QCOMPARE(form->ComboBox1->selectedIndex(), 0);
    QCOMPARE(form->Label8->text(), u"10"_qs);
    // Checked before Exit, so a file that appears later can only come from the exit step.
    QVERIFY(!QFile::exists(settingsPath()));  // reading creates nothing
    closeWith(form->Button3);
    // The whole file is compared byte for byte, so the section header, the key order and the
    // single line breaks are all checked here.
    QCOMPARE(readAll(settingsPath()), QByteArray("[program]\nselect=1\nfirst=0\nsecond=0\n"));
    QVERIFY(boxes.isEmpty());
}

// Each row holds three things: the bytes placed in the file before start, the mode and positions
// the window must show, and the bytes expected in the file after Exit.
void TestLifecycle::settingsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("two stops 10 and 20") << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n") << false << 10
                                         << 20 << QByteArray("[program]\nselect=0\nfirst=10\nsecond=20\n");
    QTest::newRow("single stop copies first into second")
        << QByteArray("[program]\nselect=1\nfirst=5\nsecond=20\n") << true << 5 << 5
        << QByteArray("[program]\nselect=1\nfirst=5\nsecond=5\n");
    // In this row the letters abc fall back to the default 0, while 0x0A reads as 10. The header
    // [PROGRAM] is both read and written back in capitals, so the section is matched whatever its
    // case.
    QTest::newRow("letters read as the default, hex as its value")
        << QByteArray("[PROGRAM]\nselect=0\nfirst=abc\nsecond=0x0A\n") << false << 0 << 10
        << QByteArray("[PROGRAM]\nselect=0\nfirst=0\nsecond=10\n");
    // -5 and 100000 both lie outside the stop table. Each box ends with no stop, and -1 is what
    // goes back into the file for both.
    QTest::newRow("positions outside the table leave no stop")
        << QByteArray("[program]\nselect=0\nfirst=-5\nsecond=100000\n") << false << -1 << -1
        << QByteArray("[program]\nselect=0\nfirst=-1\nsecond=-1\n");
    // select=-7 counts as on. $11 reads as hex, giving 17. Because single-stop mode copies the
    // first position into the second, second=17 is written although the file had no second key.
    QTest::newRow("any non-zero select is on, $ hex") << QByteArray("[program]\nselect=-7\nfirst=$11\n") << true << 17
                                                      << 17 << QByteArray("[program]\nselect=1\nfirst=17\nsecond=17\n");
    // The length 21 is passed because the bytes hold a null. With no section at all, the defaults
    // apply and a [program] section is expected after the kept bytes.
    QTest::newRow("binary garbage and no section") << QByteArray("\x00\xff\xfe garbage\nselect=0\n", 21) << true << 0
                                                   << 0 << QByteArray("[program]\nselect=1\nfirst=0\nsecond=0\n");
}

void TestLifecycle::settingsRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, single);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QByteArray, written);

    writeAll(settingsPath(), file);
    start();
    QCOMPARE(form->CheckBox1->isChecked(), single);
    // The second box is enabled exactly when single-stop mode is off, whatever the file said.
    QCOMPARE(form->ComboBox2->isEnabled(), !single);
    QCOMPARE(form->ComboBox1->selectedIndex(), first);
    QCOMPARE(form->ComboBox2->selectedIndex(), second);
    // A negative expected position means no stop is selected. The start-up Find then has nothing
    // to search, and the count reads 0.
    if (first < 0 || second < 0) {
        QCOMPARE(form->Label8->text(), u"0"_qs);  // no stop to search: told, not "no direct route"
    } else {
        // With a stop selected, the box shows that stop's own name, not the text that was in the
        // file.
        QCOMPARE(form->ComboBox1->currentText(), form->ComboBox1->itemText(first));
        QVERIFY(!form->Label8->text().isEmpty());
    }
    closeWith(form->Button3);
    const QByteArray after = readAll(settingsPath());
    // An exact match ends the check. Otherwise the only difference allowed is the one below, and
    // only for a file that held no [program] header at all.
    if (after != written) {
        // A file without the section keeps what it had and gains the section at its end.
        QVERIFY2(after.startsWith(file) && after.endsWith(written), after.constData());
        QVERIFY(!file.contains("[program]"));
    }
}

// The file uses CRLF line ends, and holds another section with its own first=99 plus an extra key
// inside [program]. Only [program] is read, so the window starts on stop 0. On Exit only its three
// keys are rewritten: the comment, the other section and extra=x survive. second=3 becomes 0
// because single-stop mode copies the first position.
void TestLifecycle::otherContentOfTheFileIsKept()
{
    const QByteArray before = "; kept comment\r\n[other]\r\nfirst=99\r\n\r\n[program]\r\nsecond=3\r\nextra=x\r\n";
    writeAll(settingsPath(), before);
    start();
    QCOMPARE(form->ComboBox1->selectedIndex(), 0);
    closeWith(form->Button3);
    const QByteArray after = readAll(settingsPath());
    QVERIFY2(after.startsWith("; kept comment\r\n[other]\r\nfirst=99\r\n"), after.constData());
    QVERIFY(after.contains("extra=x"));
    QVERIFY(after.contains("second=0"));
    QVERIFY(after.contains("select=1"));
}

void TestLifecycle::unwritableFileShowsTheErrorAndStillEnds()
{
    // A folder where the file should be stops even root from writing it.
    QVERIFY(QDir().mkpath(settingsPath()));
    // A directory at the settings path makes the write at Exit fail. The test expects one error
    // box, with the program title, naming the path in native separators and ending in a full stop,
    // and the directory left in place.
    start();
    closeWith(form->Button3);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, messagebox::Kind::Error);
    QCOMPARE(boxes[0].title, u"ЗЕЛТА Воронеж"_qs);
    QCOMPARE(boxes[0].text, u"Unable to write to "_qs + QDir::toNativeSeparators(settingsPath()) + u'.');
    QVERIFY(QFileInfo(settingsPath()).isDir());
}

// What could not be read at start is not replaced at exit, even where it reads by then (a file
// another program held open, one trimmed meanwhile): the values it held would be lost.
void TestLifecycle::fileUnreadableAtStartIsNeverReplaced_data()
{
    QTest::addColumn<QByteArray>("atExit");  // empty: the file as it was at start

    // A 33 MiB file cannot be read at start. Before Exit it is replaced with a small valid file,
    // and even that must stay exactly as it is.
    QTest::newRow("too large at start, trimmed before the exit")
        << QByteArray("; trimmed\n[program]\nselect=0\nfirst=177\nsecond=248\n");
    // An empty atExit means the odd-length bytes stay in the file from start to Exit.
    QTest::newRow("UTF-16 without a mark, of odd length") << QByteArray();
}

void TestLifecycle::fileUnreadableAtStartIsNeverReplaced()
{
    QFETCH(QByteArray, atExit);

    // Empty atExit selects the odd-length bytes. Any other value selects the oversized file, and
    // that file is swapped for atExit after start.
    if (atExit.isEmpty()) {
        writeAll(settingsPath(), QByteArray("[\0p\0]\0\r\0\n\0\x35", 11));
    } else {
        writeAll(settingsPath(), "[program]\nselect=0\n");
        QFile file(settingsPath());
        QVERIFY(file.resize(33 * 1024 * 1024));  // sparse: no time, no disk
    }
    start();
    QCOMPARE(form->CheckBox1->isChecked(), true);  // the default
    if (!atExit.isEmpty())
        writeAll(settingsPath(), atExit);
    // Taken after any swap, so the last check compares with what the file held just before Exit,
    // not at start.
    const QByteArray before = readAll(settingsPath());
    closeWith(form->Button3);
    // Exactly one error box, with the same wording as for a path that cannot be written, and the
    // file unchanged byte for byte.
    QCOMPARE(texts(messagebox::Kind::Error),
             QStringList{u"Unable to write to "_qs + QDir::toNativeSeparators(settingsPath()) + u'.'});
    QCOMPARE(readAll(settingsPath()), before);
}

void TestLifecycle::jokeAtStartAndOnRequest()
{
    // A fixed seed makes the joke drawn at start repeatable. The same seed goes to a second window
    // below.
    start(42);
    const QStringList all = jokes::shipped();
    // The form's list is the shipped list, in the same order.
    QCOMPARE(form->anekdoty, all);
    const QString atStart = jokeAtStart(form->Memo3);
    QVERIFY2(all.contains(atStart), qPrintable(atStart));
    QVERIFY(form->Memo3->isReadOnly());

    // Triggering N1 draws a new joke into the memo. Unlike the text at start, this one carries no
    // trailing line break.
    form->N1->trigger();
    const QString next = form->Memo3->toPlainText();
    QVERIFY2(all.contains(next), qPrintable(next));  // the whole text, no line break after it

    // The same seed gives the same jokes: the draw is the form's, not the clock's, here.
    TMainForm again(FormOptions{dir.filePath(u"other.ini"_qs), 42});
    // A second window, with seed 42 but another settings file, starts on the same joke as the
    // first.
    QCOMPARE(jokeAtStart(again.Memo3), atStart);
}

void TestLifecycle::everyJokeCanAppear()
{
    std::set<QString> seen;
    // Two hundred seeds, each a fresh window built directly, between them must start on every
    // joke. 31 is the count of distinct jokes this test expects to reach.
    for (quint64 seed = 0; seed < 200; ++seed) {
        TMainForm f(FormOptions{settingsPath(), seed});
        seen.insert(jokeAtStart(f.Memo3));
    }
    // Exactly 31 distinct jokes at start, and each one is checked below against the shipped list.
    QCOMPARE(seen.size(), size_t(31));
    const QStringList all = jokes::shipped();
    for (const QString &joke : seen)
        QVERIFY2(all.contains(joke), qPrintable(joke));

    start(3);
    seen.clear();
    bool repeated = false;
    QString previous = jokeAtStart(form->Memo3);
    // A thousand draws from one window must also reach all 31, and must at least once repeat the
    // joke just shown.
    for (int i = 0; i < 1000; ++i) {
        form->N1->trigger();
        const QString now = form->Memo3->toPlainText();
        repeated = repeated || now == previous;
        previous = now;
        seen.insert(now);
    }
    QCOMPARE(seen.size(), size_t(31));
    QVERIFY(repeated);  // draws are independent: the same joke may come twice in a row
}

void TestLifecycle::jokeMenuAndKeyboard()
{
    start();
    QWidget *viewport = form->Memo3->viewport();
    // A context menu request of mouse reason at (20,20) of the viewport, with the matching global
    // position, as a right click would send it.
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, QPoint(20, 20), viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &menuRequest);
    // The menu may open through the event loop, so the test waits for it rather than checking at
    // once.
    QVERIFY(QTest::qWaitFor([this] { return form->PopupMenu1->isVisible(); }));
    QCOMPARE(form->PopupMenu1->actions().size(), 1);
    QCOMPARE(form->N1->text(), u"новый анекдот"_qs);
    form->PopupMenu1->close();

    // Tab leaves the joke text.
    form->Memo3->setFocus();
    QTest::keyClick(form->Memo3, Qt::Key_Tab);
    QVERIFY(!form->Memo3->hasFocus());
    const QString before = form->Memo3->toPlainText();
    // keyClicks goes straight to the memo even without focus. The text must still not change,
    // because the memo is read-only.
    QTest::keyClicks(form->Memo3, "abc");
    QCOMPARE(form->Memo3->toPlainText(), before);
}

void TestLifecycle::aboutFromButtonAndTray()
{
    start();
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    form->N4->trigger();
    // The button and N4 each open one information box, so two boxes in all, with the same title
    // and text.
    QCOMPARE(boxes.size(), 2);
    for (const ShownBox &box : std::as_const(boxes)) {
        QCOMPARE(box.kind, messagebox::Kind::Information);
        QCOMPARE(box.title, u"О программе"_qs);
        QCOMPARE(box.text, TMainForm::aboutText());
    }
    // The About text has five lines: two credit lines, the site host taken from the build
    // configuration, place and year, and the Qt library line.
    const QStringList lines = TMainForm::aboutText().split(u'\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].startsWith(u"Идея, база данных, программирование - "_qs));
    QVERIFY(lines[1].startsWith(u"Программирование, поддержка в сети - "_qs));
    QCOMPARE(lines[2], u"Официальный сайт проекта - "_qs + buildconfig::hostOf(buildconfig::siteBase()));
    QCOMPARE(lines[3], u"Воронеж, 2009 год"_qs);
    QVERIFY(lines[4].startsWith(u"Программа использует библиотеку Qt "_qs));
    // Showing About leaves the main window visible.
    QVERIFY(form->isVisible());
}

void TestLifecycle::trayMenu()
{
    start();
    // The tray icon is a QSystemTrayIcon held by CoolTrayIcon. It is shown at start, with no
    // tooltip and a non-null icon.
    QSystemTrayIcon *icon = form->CoolTrayIcon->icon();
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QString());
    QVERIFY(!icon->icon().isNull());
    // The tray's menu is PopupMenu2. It has no default action, so a click on the icon chooses
    // nothing from it.
    QCOMPARE(icon->contextMenu(), form->PopupMenu2);
    QStringList items;
    for (const QAction *a : form->PopupMenu2->actions())
        items.append(a->isSeparator() ? u"-"_qs : a->text());
    QCOMPARE(items, (QStringList{u"Показать"_qs, u"Свернуть"_qs, u"-"_qs, u"О программе"_qs, u"-"_qs, u"Выход"_qs}));
    QCOMPARE(form->PopupMenu2->defaultAction(), nullptr);

    // Clicks on the icon itself do nothing.
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(form->isVisible());
    QVERIFY(boxes.isEmpty());
}

void TestLifecycle::minimizeHidesToTrayOnlyWithATray()
{
    start();
    // A two-stop search with stops 21 and 40 fixes a state, stops, count and mode, that every hide
    // and show below must keep.
    form->CheckBox1->setChecked(false);
    form->ComboBox1->setSelectedIndex(21);
    form->ComboBox2->setSelectedIndex(40);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const QString count = form->Label8->text();

    // With the probe answering true, a minimize becomes a hide that arrives later through the
    // event loop, so the test waits for the window to go.
    CoolTrayIcon::setAvailabilityProbe([] { return true; });
    form->showMinimized();
    QVERIFY(QTest::qWaitFor([this] { return !form->isVisible(); }));
    form->N2->trigger();
    QVERIFY(form->isVisible());
    QVERIFY(!form->isMinimized());

    // Triggering N7 hides the window at once, with no wait needed.
    form->N7->trigger();
    QVERIFY(!form->isVisible());
    form->N2->trigger();
    QVERIFY(form->isVisible());
    QCOMPARE(form->ComboBox1->selectedIndex(), 21);
    QCOMPARE(form->ComboBox2->selectedIndex(), 40);
    QCOMPARE(form->Label8->text(), count);
    QVERIFY(!form->CheckBox1->isChecked());

    // No tray: an ordinary minimize, the window is never hidden.
    CoolTrayIcon::setAvailabilityProbe([] { return false; });
    form->showMinimized();
    // Any posted hide is given its chance to run before the window is checked, since a hide that
    // never comes cannot be waited for.
    runDeferred();
    QVERIFY(form->isVisible());
    QVERIFY(form->isMinimized());
    form->N2->trigger();
    QVERIFY(!form->isMinimized());
}

void TestLifecycle::trayGoneShowsTheHiddenWindow_data()
{
    // The two ways into the tray: the menu's hide, or a minimize the window turns into a hide.
    QTest::addColumn<bool>("byMinimize");
    QTest::newRow("Свернуть") << false;
    QTest::newRow("minimized to the tray") << true;
}

void TestLifecycle::trayGoneShowsTheHiddenWindow()
{
    QFETCH(bool, byMinimize);
    start();
    form->ComboBox1->setSelectedIndex(21);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    bool tray = true;
    // The probe reads the local flag by reference, so setting tray later changes what CoolTrayIcon
    // is told.
    CoolTrayIcon::setAvailabilityProbe([&tray] { return tray; });
    if (byMinimize)
        form->showMinimized();
    else
        form->N7->trigger();
    QVERIFY(QTest::qWaitFor([this] { return !form->isVisible(); }));

    tray = false;
    // gone() is emitted by hand. The hidden window must come back shown and not minimized, still
    // on stop 21 with the 1 route found earlier.
    emit form->CoolTrayIcon->trayWatch()->gone();
    QVERIFY(form->isVisible());
    QVERIFY(!form->isMinimized());
    QCOMPARE(form->ComboBox1->selectedIndex(), 21);
    QCOMPARE(form->Label8->text(), u"1"_qs);

    // With no tray a minimize stays a minimize; once one is back, hiding works again.
    form->showMinimized();
    runDeferred();
    QVERIFY(form->isVisible());
    form->N2->trigger();
    tray = true;
    // came(), with the probe answering true again, restores hiding on minimize.
    emit form->CoolTrayIcon->trayWatch()->came();
    form->showMinimized();
    QVERIFY(QTest::qWaitFor([this] { return !form->isVisible(); }));
    form->N2->trigger();
    QVERIFY(form->isVisible());
}

void TestLifecycle::trayGoneLeavesAShownWindowAlone()
{
    start();
    CoolTrayIcon::setAvailabilityProbe([] { return true; });
    // Hidden, then shown again: the window has been in the tray once but is no longer there.
    form->N7->trigger();
    form->N2->trigger();
    // Shown again, then minimized with no tray: the tray going changes neither.
    CoolTrayIcon::setAvailabilityProbe([] { return false; });
    form->showMinimized();
    runDeferred();
    emit form->CoolTrayIcon->trayWatch()->gone();
    QVERIFY(form->isVisible());
    QVERIFY(form->isMinimized());
    // Closing hides the window too, but it is not in the tray: it stays closed.
    QSignalSpy finished(form.get(), &TMainForm::finished);
    // Triggering N6 hides the window and raises finished once. The gone() after it must not bring
    // the window back.
    form->N6->trigger();
    emit form->CoolTrayIcon->trayWatch()->gone();
    QVERIFY(!form->isVisible());
    QCOMPARE(finished.count(), 1);
}

void TestLifecycle::exitWhileHiddenWritesSettings()
{
    start();
    // Stop 12 is set by the program, and no Find runs afterwards, so the second box keeps 0. The
    // file gets first=12 with second=0 even in single-stop mode.
    form->ComboBox1->setSelectedIndex(12);
    form->N7->trigger();
    QVERIFY(!form->isVisible());
    QSignalSpy finished(form.get(), &TMainForm::finished);
    // Exit from the tray menu while the window is hidden still writes the settings file.
    form->N6->trigger();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(readAll(settingsPath()), QByteArray("[program]\nselect=1\nfirst=12\nsecond=0\n"));
    // A later close of the same window writes nothing more.
    form->close();
    QCOMPARE(finished.count(), 1);
}

// In these rows a full stop is added after a final letter, digit, slash or colon. It is not added
// after a full stop, exclamation mark, closing parenthesis, comma, hyphen or space, and an empty
// text stays empty.
void TestLifecycle::errorBoxRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownText");

    QTest::newRow("letter") << u"Unable to write to /tmp/options.ini"_qs << u"Unable to write to /tmp/options.ini."_qs;
    QTest::newRow("Cyrillic letter") << u"Ошибка"_qs << u"Ошибка."_qs;
    QTest::newRow("digit") << u"code 5"_qs << u"code 5."_qs;
    QTest::newRow("slash") << u"a/"_qs << u"a/."_qs;
    QTest::newRow("colon") << u"a:"_qs << u"a:."_qs;
    QTest::newRow("full stop") << u"done."_qs << u"done."_qs;
    QTest::newRow("exclamation mark") << u"stop!"_qs << u"stop!"_qs;
    QTest::newRow("closing parenthesis") << u"(x)"_qs << u"(x)"_qs;
    QTest::newRow("comma") << u"a,"_qs << u"a,"_qs;
    QTest::newRow("hyphen") << u"a-"_qs << u"a-"_qs;
    QTest::newRow("space") << u"a "_qs << u"a "_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestLifecycle::errorBoxRule()
{
    QFETCH(QString, text);
    QFETCH(QString, shownText);
    // The lambda throws, and guarded turns what escapes into one error box with the program title.
    // The text passes through toStdString, which gives UTF-8, so the Cyrillic row arrives intact.
    errorbox::guarded([&] { throw std::runtime_error(text.toStdString()); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, messagebox::Kind::Error);
    QCOMPARE(boxes[0].title, u"ЗЕЛТА Воронеж"_qs);
    QCOMPARE(boxes[0].text, shownText);
}

// The boxes are windows of their own, which take no font from the main window unless told: the
// system's dialog font (on Windows "MS Shell Dlg", mapped to any font at all) would be theirs.
void TestLifecycle::boxesTakeTheWindowFont_data()
{
    QTest::addColumn<bool>("hidden");

    QTest::newRow("over the window") << false;
    QTest::newRow("window in the tray") << true;
}

void TestLifecycle::boxesTakeTheWindowFont()
{
    QFETCH(bool, hidden);

    start();
    // An empty presenter lets a real QMessageBox open, which the timer below finds as the active
    // modal widget.
    messagebox::setPresenter({});
    if (hidden)
        form->hide();
    QStringList seen;
    // The single-shot timer fires inside the box's modal loop. It reads the family and pixel size
    // of every label and button, then accepts the box so that show returns.
    QTimer::singleShot(0, form.get(), [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (const QWidget *w : box->findChildren<QWidget *>())
            if (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w))
                seen.append(w->font().family() + u' ' + QString::number(w->font().pixelSize()));
        box->accept();
    });
    errorbox::show(u"Unable to write"_qs);
    // Family and pixel size joined by a space; family F at 13 px, for example, gives "F 13".
    const QString expected = form->font().family() + u' ' + QString::number(form->font().pixelSize());
    // An empty list would mean the timer found no box, so the test fails here instead of passing
    // with nothing compared.
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen, QStringList(seen.size(), expected));
}

QTEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
