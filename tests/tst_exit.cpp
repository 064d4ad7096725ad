// Every way the program is asked to end from outside closes the window as
// "Выход" does: a real signal sent to this process, the event loop ending,
// a second signal while closing, a signal while a message box is open.
#include "application.h"
#include "messagebox.h"
#include "signalbridge.h"
#include "stopbox.h"
#include "tmainform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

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

class TestExit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signalClosesTheWindowAndEnds_data();
    void signalClosesTheWindowAndEnds();
    void loopEndingClosesTheWindow_data();
    void loopEndingClosesTheWindow();
    void moreSignalsWhileClosingChangeNothing();
    void signalWhileAboutIsOpen();
    void bridgeLeavesOtherHandlersAlone();

private:
    void start();
    QString path() const { return dir.filePath(u"options.ini"_qs); }

    QTemporaryDir dir;
    std::unique_ptr<SignalBridge> bridge;
    std::unique_ptr<TMainForm> form;
};

void TestExit::init()
{
    QVERIFY(dir.isValid());
    QFile::remove(path());
    QDir(path()).removeRecursively();
}

void TestExit::cleanup()
{
    form.reset();
    bridge.reset();
    messagebox::setPresenter({});
}

void TestExit::start()
{
    // The bridge first, as in the program: a signal before it would end this test run.
    bridge = std::make_unique<SignalBridge>();
    QVERIFY(bridge->isActive());
    form = std::make_unique<TMainForm>(FormOptions{path(), 7});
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
    QCOMPARE(readAll(path()), QByteArray("[program]\nselect=0\nfirst=12\nsecond=30\n"));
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
    QCOMPARE(readAll(path()), QByteArray("[program]\nselect=0\nfirst=12\nsecond=30\n"));
}

void TestExit::moreSignalsWhileClosingChangeNothing()
{
    // A folder at the path makes the write fail, so closing stops at the error box.
    QVERIFY(QDir().mkpath(path()));
    start();
    QSignalSpy finished(form.get(), &TMainForm::finished);
    QStringList shown;
    messagebox::setPresenter([&](messagebox::Kind, const QString &, const QString &text) {
        shown.append(text);
        // While the box is up, the session insists (systemd sends SIGTERM and SIGHUP together).
        ::kill(::getpid(), SIGTERM);
        ::kill(::getpid(), SIGHUP);
        QTest::qWait(200);
    });
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    QCOMPARE(runLoop(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(shown, QStringList{u"Unable to write to "_qs + QDir::toNativeSeparators(path()) + u'.'});
    QVERIFY(!form->isVisible());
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
    QCOMPARE(readAll(path()), QByteArray("[program]\nselect=0\nfirst=12\nsecond=30\n"));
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

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exit.moc"
