/*
 * Runs the real main window for window tests. setUp resets the records and hooks in the recorders,
 * create or start builds the form, and tearDown destroys it and restores the default hooks. The
 * expect methods fail the running test through QtTest macros, so they run inside a test function.
 * StartedWindowTest chains setUp and start before each test, then tearDown and the error check
 * after.
 */
#include "windowfixture.h"

#include "cooltrayicon.h"
#include "files.h"
#include "linklabel.h"
#include "stopbox.h"
#include "webaddress.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

void WindowFixture::setUp(Boxes shownBoxes)
{
    QVERIFY(dir.isValid());
    // Every test begins with no settings file, so options saved by one test never reach the next.
    testfiles::removeAll(settingsPath());
    boxes.clear();
    opened.clear();
    // The web-address recorder is installed in both modes, so every address asked for lands in
    // opened.
    setWebAddressOpener([this](const QString &address) { opened.append(address); });
    // With Real, the presenter is left untouched here, and boxes stays empty.
    if (shownBoxes == Boxes::Recorded) {
        messagebox::setPresenter([this](messagebox::Kind kind, const QString &title, const QString &text) {
            boxes.append({kind, title, text});
        });
    }
}

void WindowFixture::tearDown()
{
    // The form is destroyed before the hooks are reset, so anything it shows or opens while
    // closing still reaches the recorders.
    form.reset();
    setWebAddressOpener({});
    messagebox::setPresenter({});
    CoolTrayIcon::setAvailabilityProbe({});
}

void WindowFixture::create(quint64 seed)
{
    form = std::make_unique<TMainForm>(FormOptions{settingsPath(), seed});
}

void WindowFixture::start(quint64 seed)
{
    create(seed);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void WindowFixture::closeWith(QPushButton *button)
{
    // The spy exists before the click, so a finished emitted during the click is counted.
    QSignalSpy finished(form.get(), &TMainForm::finished);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!form->isVisible());
}

int WindowFixture::stop(const QString &name) const
{
    return form->ComboBox1->findText(name, Qt::MatchExactly);
}

void WindowFixture::chooseTwoStops(const QString &a, const QString &b)
{
    // Both names must be in the table, since -1 would select nothing.
    QVERIFY(stop(a) >= 0 && stop(b) >= 0);
    // CheckBox1 unchecked is the two-stop mode.
    form->CheckBox1->setChecked(false);
    form->ComboBox1->setSelectedIndex(stop(a));
    form->ComboBox2->setSelectedIndex(stop(b));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
}

QStringList WindowFixture::texts(messagebox::Kind kind) const
{
    QStringList out;
    for (const ShownBox &box : boxes) {
        if (box.kind == kind)
            out.append(box.text);
    }
    return out;
}

void WindowFixture::expectNoError() const
{
    const QStringList errors = texts(messagebox::Kind::Error);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
}

void WindowFixture::expectLooksAndReadsLikeALink(LinkLabel *link)
{
    QVERIFY(link->font().underline());
    // The window's link colour is a dark blue of 0, 0, 160.
    QCOMPARE(link->color(), QColor(0, 0, 160));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link->width() >= link->sizeHint().width());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(link);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Link);
    QCOMPARE(iface->text(QAccessible::Name), link->text());
}

void WindowFixture::expectBackFromTheTrayWith(QWidget *window)
{
    // The probe reports a tray, so minimizing the form must hide it there.
    CoolTrayIcon::setAvailabilityProbe([] { return true; });
    // Several rounds, so a state left over from one return shows up in the next.
    for (int round = 1; round <= 4; ++round) {
        // As the window manager minimizes a window: the ones standing over it go down with it.
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        // QTRY keeps polling, because the hide may follow the state change only after events are
        // processed.
        QTRY_VERIFY2(!form->isVisible(), qPrintable(QStringLiteral("round %1: not hidden to the tray").arg(round)));
        QVERIFY(!window->isVisible());
        form->N2->trigger();  // "Показать"
        QVERIFY2(form->isVisible() && !form->isMinimized(), qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY2(window->isVisible(), qPrintable(QStringLiteral("round %1: still hidden").arg(round)));
        QVERIFY2(!window->isMinimized(), qPrintable(QStringLiteral("round %1: still minimized").arg(round)));
    }
}

void WindowFixture::expectPlacedBeside(QWidget *window)
{
    const QRect area = form->screen()->availableGeometry();
    const QRect main = form->frameGeometry();
    const QRect placed = window->frameGeometry();
    // The GroupBox1 frame in screen coordinates, measured the same way as the frame geometries.
    const QRect answer(form->GroupBox1->mapToGlobal(QPoint()), form->GroupBox1->size());
    const QString where = QStringLiteral("%1 at %2,%3 %4x%5; main window at %6,%7; work area %8x%9")
                              .arg(window->objectName())
                              .arg(placed.x())
                              .arg(placed.y())
                              .arg(placed.width())
                              .arg(placed.height())
                              .arg(main.x())
                              .arg(main.y())
                              .arg(area.width())
                              .arg(area.height());
    qInfo().noquote() << where;
    QVERIFY2(area.contains(placed), qPrintable(where));
    const int w = placed.width();
    // For example, with an area starting at x = 0, the main window at x = 400 and a window 300
    // wide, 400 is at least 300. That is room on the left, so any overlap fails the test.
    const bool roomBeside = main.left() - area.left() >= w || area.right() - main.right() >= w
                            || main.top() - area.top() >= placed.height()
                            || area.bottom() - main.bottom() >= placed.height();
    // With no room on any side, overlapping the main window is allowed; only staying inside the
    // area is required.
    if (roomBeside)
        QVERIFY2(!placed.intersects(main), qPrintable(where));
    // The same test against the answer frame alone, for work areas too small to clear the whole
    // main window.
    const bool roomBesideAnswer = answer.left() - area.left() >= w || area.right() - answer.right() >= w
                                  || answer.top() - area.top() >= placed.height()
                                  || area.bottom() - answer.bottom() >= placed.height();
    if (roomBesideAnswer)
        QVERIFY2(!placed.intersects(answer), qPrintable(where));
}

void StartedWindowTest::init()
{
    // setUp comes before start, so the window opens with no settings file and the recorders
    // already in place.
    setUp();
    start();
}

void StartedWindowTest::cleanup()
{
    // tearDown runs before the check, and the records survive it, so an error box shown while
    // closing also fails the test.
    tearDown();
    expectNoError();
}
