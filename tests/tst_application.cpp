// The application object: who the program is, and an exception that escapes any
// event handler reaches the error box, not Qt.
#include "application.h"
#include "messagebox.h"

#include "buildconfig.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

class Throwing : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Сбой в обработчике");
        return QObject::event(e);
    }
};

}  // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void identity();
    void exceptionBecomesTheErrorBox();
};

void TestApplication::identity()
{
    QCOMPARE(QCoreApplication::applicationName(), u"ЗЕЛТА Воронеж"_qs);
    QCOMPARE(QCoreApplication::applicationVersion(), buildconfig::version());
    QCOMPARE(QGuiApplication::desktopFileName(), u"org.example.zeltavoronezh"_qs);
    // Closing a message box while the window hides in the tray must not end the program.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
}

void TestApplication::exceptionBecomesTheErrorBox()
{
    QStringList shown;
    messagebox::setPresenter([&](messagebox::Kind kind, const QString &title, const QString &text) {
        QCOMPARE(kind, messagebox::Kind::Error);
        QCOMPARE(title, u"ЗЕЛТА Воронеж"_qs);
        shown.append(text);
    });
    Throwing target;
    QEvent direct(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&target, &direct));
    // Posted events run inside the event loop, which must survive them.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    bool loopGoesOn = false;
    QTimer::singleShot(0, [&] { loopGoesOn = true; });
    QVERIFY(QTest::qWaitFor([&] { return loopGoesOn && shown.size() == 2; }));
    QCOMPARE(shown, (QStringList{u"Сбой в обработчике."_qs, u"Сбой в обработчике."_qs}));
    messagebox::setPresenter({});
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
