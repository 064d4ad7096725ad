// Every way the program is asked to end from outside closes the window as
// "Выход" does: a real signal sent to this process, the event loop ending,
// a signal while a message box is open, a signal before the window exists; a
// second signal while closing ends at once; an exit() from inside a library
// (the display gone) still writes the choices.
#include "application.h"
#include "messagebox.h"
#include "signalbridge.h"
#include "stopbox.h"
#include "stops.h"
#include "tmainform.h"

#include "files.h"
#include "typing.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using testfiles::readAll;

namespace {

// Runs the event loop as the program does; a loop still running after ten
// seconds is ended with 99, so a fault fails the test instead of hanging it.
int runLoop()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    return QCoreApplication::exec();
}

}  // namespace

class TestExit : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signalClosesTheWindowAndEnds_data();
    void signalClosesTheWindowAndEnds();
    void loopEndingClosesTheWindow_data();
    void loopEndingClosesTheWindow();
    void signalWhileEndingEndsAtOnce_data();
    void signalWhileEndingEndsAtOnce();
    void signalWhileAboutIsOpen();
    void signalBeforeTheBridgeIsKept();
    void bridgeLeavesOtherHandlersAlone();
    void exitWithoutClosingWritesTheChoices_data();
    void exitWithoutClosingWritesTheChoices();

private:
    void start();

    std::unique_ptr<SignalBridge> bridge;
};

// The boxes are real: the second signal must end the program inside a box's own loop.
void TestExit::init()
{
    setUp(Boxes::Real);
}

void TestExit::cleanup()
{
    tearDown();
    bridge.reset();
}

void TestExit::start()
{
    // The bridge first, as in the program: a signal before it would end this test run.
    bridge = std::make_unique<SignalBridge>();
    QVERIFY(bridge->isActive());
    create(7);
    static_cast<Application *>(qApp)->endWith(*form, *bridge);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->CheckBox1->setChecked(false);
    form->ComboBox1->setSelectedIndex(12);
    form->ComboBox2->setSelectedIndex(30);
}

void TestExit::signalClosesTheWindowAndEnds_data()
{
    QTest::addColumn<int>("signo");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestExit::signalClosesTheWindowAndEnds()
{
    QFETCH(int, signo);

    start();
    QSignalSpy finished(form.get(), &TMainForm::finished);
    QTimer::singleShot(0, [signo] { ::kill(::getpid(), signo); });
    QCOMPARE(runLoop(), 0);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!form->isVisible());
    QCOMPARE(readAll(settingsPath()), QByteArray("[program]\nselect=0\nfirst=12\nsecond=30\n"));
}

void TestExit::loopEndingClosesTheWindow_data()
{
    QTest::addColumn<bool>("quit");

    // What a session that ends sends the program: a quit, or the loop simply ends.
    QTest::newRow("the application quits") << true;
    QTest::newRow("the event loop ends") << false;
}

void TestExit::loopEndingClosesTheWindow()
{
    QFETCH(bool, quit);

    start();
    QSignalSpy finished(form.get(), &TMainForm::finished);
    QTimer::singleShot(0, [quit] {
        if (quit)
            QCoreApplication::quit();
        else
            QCoreApplication::exit(0);
    });
    QCOMPARE(runLoop(), 0);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!form->isVisible());
    QCOMPARE(readAll(settingsPath()), QByteArray("[program]\nselect=0\nfirst=12\nsecond=30\n"));
}

void TestExit::signalWhileEndingEndsAtOnce_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<bool>("realBox");
    QTest::addColumn<int>("status");

    // The box waits for OK with no limit; a logout sends SIGTERM again, or SIGTERM and SIGHUP together.
    QTest::newRow("another signal while the error box is up") << true << true << 1;
    QTest::newRow("SIGTERM and SIGHUP while the error box is up") << true << false << 1;
    QTest::newRow("another signal after the settings were written") << false << false << 0;
}

void TestExit::signalWhileEndingEndsAtOnce()
{
    QFETCH(bool, writeFails);
    QFETCH(bool, realBox);
    QFETCH(int, status);

    // A folder at the path makes the write fail, so closing stops at the error box.
    if (writeFails)
        QVERIFY(QDir().mkpath(settingsPath()));
    start();
    QSignalSpy finished(form.get(), &TMainForm::finished);
    QStringList shown;
    bool boxWasOpen = false;
    if (realBox) {
        // Runs inside the error box's own loop, if there is one.
        QTimer::singleShot(500, [&] {
            boxWasOpen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
            ::kill(::getpid(), SIGTERM);
        });
    } else {
        messagebox::setPresenter([&](messagebox::Kind, const QString &, const QString &text) {
            shown.append(text);
            ::kill(::getpid(), SIGTERM);
            ::kill(::getpid(), SIGHUP);
            QTest::qWait(200);
        });
        if (!writeFails)
            connect(form.get(), &TMainForm::finished, [] { ::kill(::getpid(), SIGTERM); });
    }
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runLoop(), status);
    QVERIFY2(clock.elapsed() < 5000, "the second signal did not end the program");
    QCOMPARE(finished.count(), 1);
    QVERIFY(!form->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (realBox)
        QVERIFY(boxWasOpen);
    else if (writeFails)
        QCOMPARE(shown, QStringList{u"Unable to write to "_qs + QDir::toNativeSeparators(settingsPath()) + u'.'});
    else
        QCOMPARE(readAll(settingsPath()), QByteArray("[program]\nselect=0\nfirst=12\nsecond=30\n"));
}

void TestExit::signalWhileAboutIsOpen()
{
    start();
    QSignalSpy finished(form.get(), &TMainForm::finished);
    bool boxWasOpen = false;
    QTimer::singleShot(0, [this] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
    // Runs inside the About box's own loop.
    QTimer::singleShot(300, [&] {
        boxWasOpen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        ::kill(::getpid(), SIGTERM);
    });
    QCOMPARE(runLoop(), 0);
    QVERIFY(boxWasOpen);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!form->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(readAll(settingsPath()), QByteArray("[program]\nselect=0\nfirst=12\nsecond=30\n"));
}

void TestExit::signalBeforeTheBridgeIsKept()
{
    // As the program's start does: catching begins before there is a loop or a bridge.
    SignalBridge::catchEarly();
    ::kill(::getpid(), SIGTERM);  // by the default action this would end the test run
    SignalBridge::catchEarly();   // a second call changes nothing and loses nothing
    SignalBridge late;
    QVERIFY(late.isActive());
    QSignalSpy requested(&late, &SignalBridge::endRequested);
    QVERIFY(requested.wait(5000));
    QCOMPARE(requested.count(), 1);
}

void TestExit::bridgeLeavesOtherHandlersAlone()
{
    // A signal ignored before the bridge (as under nohup) stays ignored.
    const auto previous = std::signal(SIGHUP, SIG_IGN);
    const auto termBefore = std::signal(SIGTERM, SIG_DFL);
    {
        SignalBridge ignoring;
        QVERIFY(ignoring.isActive());
        QSignalSpy requested(&ignoring, &SignalBridge::endRequested);
        ::kill(::getpid(), SIGHUP);
        QTest::qWait(200);
        QCOMPARE(requested.count(), 0);
        ::kill(::getpid(), SIGTERM);
        QVERIFY(requested.wait(5000));
        // One bridge at a time: a second one stays inactive and takes nothing over.
        SignalBridge second;
        QVERIFY(!second.isActive());
    }
    // Gone, the bridge puts back what was there.
    QVERIFY(std::signal(SIGHUP, previous) == SIG_IGN);
    QVERIFY(std::signal(SIGTERM, termBefore) == SIG_DFL);
}

void TestExit::exitWithoutClosingWritesTheChoices_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("left");  // options.ini once the copy has ended

    const QByteArray chosen = "[program]\nselect=0\nfirst=12\nsecond=30\n";
    // What Qt does when the connection to the X server or the compositor breaks.
    QTest::newRow("exit() from inside the event loop") << u"exit"_qs << 1 << chosen;
    QTest::newRow("exit() while the About box is open") << u"exit-in-box"_qs << 1 << chosen;
    // Typing moves the selection as picking does: the typed stop is the one written.
    stops::Table table;
    const QByteArray typed = QByteArray::number(stops::loadShipped(table).indexOf(u"Бахметьева"_qs));
    QTest::newRow("exit() after a stop typed in the first box")
        << u"type-first"_qs << 1 << "[program]\nselect=0\nfirst=" + typed + "\nsecond=30\n";
    QTest::newRow("exit() after a stop typed in the second box")
        << u"type-second"_qs << 1 << "[program]\nselect=0\nfirst=12\nsecond=" + typed + "\n";
    // The window has written them; what changes the file afterwards stays.
    QTest::newRow("exit() after the window wrote writes nothing more")
        << u"close"_qs << 0 << QByteArray("; changed after the exit\n");
}

// A copy of this test program plays the program, ended by exit() as a library
// would end it; see childMain.
void TestExit::exitWithoutClosingWritesTheChoices()
{
    QFETCH(QString, how);
    QFETCH(int, status);
    QFETCH(QByteArray, left);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TST_EXIT_CHILD"_qs, how);
    env.insert(u"TST_EXIT_SETTINGS"_qs, settingsPath());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), status);
    QCOMPARE(readAll(settingsPath()), left);
}

namespace {

int childMain(int argc, char *argv[], const QString &how)
{
    Application app(argc, argv);
    messagebox::setPresenter({});
    const QString path = qEnvironmentVariable("TST_EXIT_SETTINGS");
    TMainForm form(FormOptions{path, 7});
    form.show();
    form.CheckBox1->setChecked(false);
    form.ComboBox1->setSelectedIndex(12);
    form.ComboBox2->setSelectedIndex(30);
    if (how == u"close") {
        form.Button3Click();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        f.write("; changed after the exit\n");
        f.close();
        std::exit(0);  // the window still there, as after a library's exit()
    }
    if (how.startsWith(u"type-")) {
        // Over the whole text, as on taking the focus.
        StopBox *box = how == u"type-first" ? form.ComboBox1 : form.ComboBox2;
        box->lineEdit()->selectAll();
        typeText(box, u"Бахм"_qs);
    }
    if (how == u"exit-in-box")
        QTimer::singleShot(0, [&form] { form.Button2Click(); });
    QTimer::singleShot(300, [] { std::exit(1); });
    return app.exec();
}

}  // namespace

int main(int argc, char *argv[])
{
    if (const QString how = qEnvironmentVariable("TST_EXIT_CHILD"); !how.isEmpty())
        return childMain(argc, argv, how);
    Application app(argc, argv);
    TestExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exit_unix.moc"
