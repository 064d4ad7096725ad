// "Лицензии": About names Qt and opens the notices of the code of others, by mouse, keyboard and
// through the accessibility interface; the window lists the components and reads the chosen one.
#include "notices.h"
#include "noticeswindow.h"

#include "windowfixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The accessible button of a box by its name, as a screen reader finds it.
QAccessibleInterface *accessibleButton(QWidget *box, const QString &name)
{
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(box);
    QList<QAccessibleInterface *> todo{top};
    while (!todo.isEmpty()) {
        QAccessibleInterface *a = todo.takeFirst();
        if (a->role() == QAccessible::Button && a->text(QAccessible::Name) == name)
            return a;
        for (int i = 0; i < a->childCount(); ++i)
            todo.append(a->child(i));
    }
    return nullptr;
}

}  // namespace

class TestNotices : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void folderGivesTitlesInOrder();
    void aboutNamesQtAndItsLicence();
    void aboutOpensTheNotices_data();
    void aboutOpensTheNotices();
    void noNoticesSaysWhereTheyWereLookedFor();

private:
    std::unique_ptr<QTemporaryDir> notes;
};

void TestNotices::init()
{
    notes = std::make_unique<QTemporaryDir>();
    QVERIFY(notes->isValid());
    // Written as the build writes them: UTF-8, the title first, Windows line ends.
    writeFile(notes->filePath(u"qt.txt"_s),
              "Qt 6.4.2\r\n\r\nКомпонент: Qt\r\n\r\nGNU LESSER GENERAL PUBLIC LICENSE\r\n");
    writeFile(notes->filePath(u"qt-zlib.txt"_s),
              "Data Compression Library (zlib) 1.2.13\r\n\r\n(C) 1995-2022 Jean-loup\r\n");
    writeFile(notes->filePath(u"index.txt"_s), "Состав: файлы программы и компоненты\r\n\r\nQt6Core.dll: qt.txt\r\n");
    notices::setSource([folder = notes->path()] { return notices::inFolder(folder); });
    setUp(Boxes::Real);
    start();
}

void TestNotices::cleanup()
{
    notices::setSource({});
    tearDown();
}

// Each .txt file is one entry, titled by its first line and ordered by title; a file of another
// kind, an empty one and a folder are no notice or are titled by their name.
void TestNotices::folderGivesTitlesInOrder()
{
    writeFile(notes->filePath(u"README.md"_s), "not a notice\n");
    writeFile(notes->filePath(u"blank.txt"_s), "");
    QVERIFY(QDir(notes->path()).mkdir(u"sub.txt"_s));
    const QList<notices::Notice> found = notices::inFolder(notes->path());
    QStringList titles;
    for (const notices::Notice &n : found)
        titles.append(n.title);
    QCOMPARE(titles, (QStringList{u"blank.txt"_s, u"Data Compression Library (zlib) 1.2.13"_s, u"Qt 6.4.2"_s,
                                  u"Состав: файлы программы и компоненты"_s}));
    QCOMPARE(notices::text(found.at(2)), u"Qt 6.4.2\n\nКомпонент: Qt\n\nGNU LESSER GENERAL PUBLIC LICENSE\n"_s);
    QCOMPARE(notices::text({u"x"_s, notes->filePath(u"gone.txt"_s)}), QString());
    QVERIFY(notices::inFolder(notes->filePath(u"missing"_s)).isEmpty());
}

// The four lines stay as they were; the fifth names the Qt the program runs with and its licence.
void TestNotices::aboutNamesQtAndItsLicence()
{
    const QStringList lines = TMainForm::aboutText().split(u'\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[3], u"Воронеж, 2009 год"_s);
    QCOMPARE(lines[4], u"Программа использует библиотеку Qt "_s + QString::fromLatin1(qVersion())
                           + u" на условиях лицензии GNU LGPL версии 3"_s);
}

void TestNotices::aboutOpensTheNotices_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << u"mouse"_s;
    QTest::newRow("Tab, then Space") << u"space"_s;
    QTest::newRow("Tab, then Return") << u"return"_s;
    QTest::newRow("a screen reader's press") << u"accessible"_s;
    QTest::newRow("the tray menu's About, then the mouse") << u"tray"_s;
}

// About opens with "ОК" focused, beside it "Лицензии"; that button closes About and opens the
// notices: their list named for a screen reader, the first notice read, Down reading the next,
// Tab on to the text, Escape closing the window.
void TestNotices::aboutOpensTheNotices()
{
    QFETCH(QString, how);
    QStringList captions, titles, texts;
    QString focusedAtOpen, windowTitle, listName, textName, focusAfterTab;
    bool focusInBox = false, aboutClosed = false, opened = false, active = false, noticesClosed = false;
    QTimer watch;

    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        box->activateWindow();
        focusInBox = QTest::qWaitFor([&] {
            const QWidget *f = QApplication::focusWidget();
            return f && f->window() == box;
        });
        for (QAbstractButton *b : box->buttons())
            captions.append(b->text());
        if (auto *f = qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
            focusedAtOpen = f->text();
        QPushButton *licences = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == TMainForm::kNoticesCaption)
                licences = qobject_cast<QPushButton *>(b);
        }
        if (!licences) {
            box->done(0);
            return;
        }
        // Runs in the notices' own loop, once About's is over and the box gone.
        connect(&watch, &QTimer::timeout, this, [&, about = QPointer<QMessageBox>(box)] {
            auto *window = qobject_cast<NoticesWindow *>(QApplication::activeModalWidget());
            if (!window)
                return;
            watch.stop();
            opened = true;
            aboutClosed = !about || !about->isVisible();
            window->activateWindow();
            active = QTest::qWaitForWindowActive(window);
            windowTitle = window->windowTitle();
            for (int i = 0; i < window->Components->count(); ++i)
                titles.append(window->Components->item(i)->text());
            listName = QAccessible::queryAccessibleInterface(window->Components)->text(QAccessible::Name);
            textName = QAccessible::queryAccessibleInterface(window->NoticeText)->text(QAccessible::Name);
            texts.append(window->NoticeText->toPlainText());
            if (QApplication::focusWidget() == window->Components) {
                QTest::keyClick(window->Components, Qt::Key_Down);
                texts.append(window->NoticeText->toPlainText());
                QTest::keyClick(window->Components, Qt::Key_Tab);
                focusAfterTab = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            noticesClosed = !window->isVisible();
            if (!noticesClosed)
                window->reject();
        });
        watch.start(10);
        if (how == u"mouse" || how == u"tray") {
            QTest::mouseClick(licences, Qt::LeftButton);
        } else if (how == u"accessible") {
            QAccessibleInterface *button = accessibleButton(box, TMainForm::kNoticesCaption);
            if (button && button->actionInterface())
                button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == licences)
                QTest::keyClick(licences, how == u"space" ? Qt::Key_Space : Qt::Key_Return);
        }
        // A screen reader's press clicks the button a moment later, as a click looks.
        if (!QTest::qWaitFor([&] { return !box->isVisible(); }))
            box->done(0);  // so the test goes on to fail, rather than wait for ever
    });
    if (how == u"tray")
        form->N4->trigger();
    else
        QTest::mouseClick(form->Button2, Qt::LeftButton);

    QCOMPARE(captions, (QStringList{u"ОК"_s, u"Лицензии"_s}));
    QVERIFY(focusInBox);
    QCOMPARE(focusedAtOpen, u"ОК"_s);
    QVERIFY(opened);
    QVERIFY(aboutClosed);
    QVERIFY(active);
    QCOMPARE(windowTitle, u"Лицензии"_s);
    QCOMPARE(titles, (QStringList{u"Data Compression Library (zlib) 1.2.13"_s, u"Qt 6.4.2"_s,
                                  u"Состав: файлы программы и компоненты"_s}));
    QCOMPARE(listName, u"Компоненты"_s);
    QCOMPARE(textName, u"Текст лицензии"_s);
    QCOMPARE(texts, (QStringList{u"Data Compression Library (zlib) 1.2.13\n\n(C) 1995-2022 Jean-loup\n"_s,
                                 u"Qt 6.4.2\n\nКомпонент: Qt\n\nGNU LESSER GENERAL PUBLIC LICENSE\n"_s}));
    QCOMPARE(focusAfterTab, u"NoticeText"_s);
    QVERIFY(noticesClosed);
    QVERIFY(form->isVisible());
}

// A copy whose notices are gone says so, and where it looked, rather than show an empty page.
void TestNotices::noNoticesSaysWhereTheyWereLookedFor()
{
    NoticesWindow window({});
    QCOMPARE(window.Components->count(), 0);
    QVERIFY(window.NoticeText->toPlainText().startsWith(u"Тексты лицензий не найдены"_s));
    QVERIFY(window.NoticeText->toPlainText().endsWith(notices::place()));
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
