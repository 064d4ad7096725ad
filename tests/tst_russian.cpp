#include "buildconfig.h"
#include "errorbox.h"
#include "linklabel.h"
#include "qttranslation.h"
#include "resultlist.h"
#include "stopbox.h"
#include "tperesadkiform.h"
#include "troutform.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Latin words a Russian rider still reads: the program's own web addresses, the Roman numbers
// in the names of stops ("Вокзал Воронеж I"), and the names of Qt and its licence.
QStringList allowedLatin()
{
    // About names the library the program runs with and its licence by their own names.
    QStringList allowed{u"I"_s, u"II"_s, u"Qt"_s, u"GNU"_s, u"LGPL"_s};
    for (const QString &base : {buildconfig::siteBase(), buildconfig::forumBase()})
        allowed += buildconfig::hostOf(base).split(u'.');
    return allowed;
}

// The words of text in Latin letters that are not allowed.
QStringList latinWords(const QString &text)
{
    static const QRegularExpression word(u"[A-Za-z]+"_s);
    const QStringList allowed = allowedLatin();
    QStringList found;
    for (const QRegularExpressionMatch &m : word.globalMatch(text)) {
        if (!allowed.contains(m.captured()))
            found.append(m.captured());
    }
    return found;
}

// Fails the running test on any Latin word in texts, naming the words and where they stand.
void expectNoEnglish(const QStringList &texts)
{
    QStringList english;
    for (const QString &text : texts)
        english += latinWords(text);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u", "_s) + u" in: "_s + texts.join(u" | "_s)));
}

// A caption as it reads: no mnemonic marks, no markup, and a command without its shortcut, which names
// the keys as the keyboard prints them (Ctrl+Z).
QString plain(const QString &text)
{
    QString out = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    return out.section(u'\t', 0, 0).remove(u'&');
}

// What a rider reads of a menu, a box or a window: its title, its commands, its buttons, captions
// and frames' titles; hidden parts do not count.
QStringList visibleTexts(QWidget *w)
{
    QStringList texts{w->windowTitle()};
    for (const QAction *a : w->actions()) {
        if (a->isVisible() && !a->isSeparator())
            texts.append(plain(a->text()));
    }
    for (const QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        if (b->isVisibleTo(w))
            texts.append(plain(b->text()));
    }
    for (const QLabel *l : w->findChildren<QLabel *>()) {
        if (l->isVisibleTo(w))
            texts.append(plain(l->text()));
    }
    for (const QGroupBox *g : w->findChildren<QGroupBox *>()) {
        if (g->isVisibleTo(w))
            texts.append(plain(g->title()));
    }
    texts.removeAll(QString());
    return texts;
}

// The pop-up menu on the screen, if one is.
QMenu *shownMenu()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Opens the context menu of target as a right click does.
QMenu *contextMenuOf(QWidget *target)
{
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return shownMenu();
}

}  // namespace

class TestRussian : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void latinWordsAreFound_data();
    void latinWordsAreFound();
    void stopBoxMenuReadsRussian_data();
    void stopBoxMenuReadsRussian();
    void nothingOpenedReadsEnglish_data();
    void nothingOpenedReadsEnglish();
    void boxesReadRussian_data();
    void boxesReadRussian();

private:
    // Runs show, which opens a modal box, and returns what the box read while it was up.
    QStringList textsOfModalBox(const std::function<void()> &show);
    QWidget *open(const QString &what);
};

void TestRussian::init()
{
    setUp(Boxes::Real);
    start();
}

void TestRussian::cleanup()
{
    if (QMenu *menu = shownMenu())
        menu->close();
    tearDown();
}

void TestRussian::latinWordsAreFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("Russian") << u"Выделить всё"_s << QStringList();
    QTest::newRow("English command") << u"Select All"_s << QStringList{u"Select"_s, u"All"_s};
    QTest::newRow("a stop's Roman number") << u"Вокзал Воронеж I"_s << QStringList();
    QTest::newRow("Latin OK beside Cyrillic ОК") << u"OK ОК"_s << QStringList{u"OK"_s};
    QTest::newRow("the site's address") << buildconfig::hostOf(buildconfig::siteBase()) << QStringList();
    QTest::newRow("a word glued to Cyrillic") << u"ОтменитьUndo"_s << QStringList{u"Undo"_s};
}

// The check itself must see English, or every test below could pass on English menus.
void TestRussian::latinWordsAreFound()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(latinWords(text), words);
}

void TestRussian::stopBoxMenuReadsRussian_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("first stop") << u"ComboBox1"_s;
    QTest::newRow("second stop") << u"ComboBox2"_s;
}

// The commands of an edit's menu, in Qt's order, from Qt's Russian translation.
void TestRussian::stopBoxMenuReadsRussian()
{
    QFETCH(QString, box);
    auto *stopBox = form->findChild<StopBox *>(box);
    QVERIFY(stopBox && stopBox->lineEdit());
    form->CheckBox1->setChecked(false);  // the second box takes no input in single-stop mode
    QMenu *menu = contextMenuOf(stopBox->lineEdit());
    QVERIFY(menu);
    QStringList commands;
    for (const QAction *a : menu->actions()) {
        if (!a->isSeparator())
            commands.append(plain(a->text()));
    }
    const QStringList expected{u"Отменить действие"_s, u"Повторить действие"_s, u"Вырезать"_s,
                               u"Копировать"_s,        u"Вставить"_s,           u"Удалить"_s,
                               u"Выделить всё"_s};
    QCOMPARE(commands, expected);
}

QStringList TestRussian::textsOfModalBox(const std::function<void()> &show)
{
    QStringList texts;
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        texts = visibleTexts(box);
        box->accept();
    });
    show();
    if (!seen)
        qWarning("no message box came up");
    return seen ? texts : QStringList{u"(no box)"_s};
}

// Opens one of the things a rider can open, by its row's name, and returns it shown.
QWidget *TestRussian::open(const QString &what)
{
    if (what == u"main window")
        return form.get();
    if (what == u"stop box menu")
        return contextMenuOf(form->ComboBox1->lineEdit());
    if (what == u"joke menu")
        return contextMenuOf(form->Memo3->viewport());
    if (what == u"tray menu") {
        form->PopupMenu2->popup(form->geometry().center());
        return form->PopupMenu2;
    }
    if (what == u"journeys window") {
        chooseTwoStops(u"Бахметьева"_s, u"Репное"_s);
        form->Label12Click();
        return form->findChild<TPeresadkiForm *>();
    }
    if (what == u"route window") {
        form->ComboBox1->setSelectedIndex(stop(u"Бахметьева"_s));
        form->Button1Click();
        form->ListBox1->setCurrentRow(0);
        form->ListBox1Click();
        form->AllStopsClick();
        return form->findChild<TRouteForm *>();
    }
    return nullptr;
}

void TestRussian::nothingOpenedReadsEnglish_data()
{
    QTest::addColumn<QString>("what");
    for (const char *what :
         {"main window", "stop box menu", "joke menu", "tray menu", "journeys window", "route window"})
        QTest::newRow(what) << QString::fromLatin1(what);
}

void TestRussian::nothingOpenedReadsEnglish()
{
    QFETCH(QString, what);
    QWidget *shown = open(what);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QStringList texts = visibleTexts(shown);
    QVERIFY(!texts.isEmpty());
    expectNoEnglish(texts);
}

void TestRussian::boxesReadRussian_data()
{
    QTest::addColumn<int>("box");
    QTest::newRow("About") << 0;
    QTest::newRow("About from the tray menu") << 1;
    QTest::newRow("error") << 2;
}

// The message boxes themselves, as Qt draws them: their buttons are Qt's.
void TestRussian::boxesReadRussian()
{
    QFETCH(int, box);
    const std::function<void()> shows[] = {
        [this] { QTest::mouseClick(form->Button2, Qt::LeftButton); },
        [this] { form->N4->trigger(); },
        [] { errorbox::show(u"Не удалось записать настройки"_s); },
    };
    const QStringList texts = textsOfModalBox(shows[box]);
    QVERIFY(texts.size() > 2);  // a title, a text and a button at least
    expectNoEnglish(texts);
}

QTEST_MAIN(TestRussian)
#include "tst_russian.moc"
