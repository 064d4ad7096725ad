/*
 * Table-driven checks of workarea's three placement functions, then one check of the real main
 * window on its screen. placeFrame and fittingScale rows give an exact answer. placeBeside rows
 * give either an exact point or the sentinel (-1, -1); for the sentinel the frame must stay in the
 * area and cover no more of the owner's weighted areas than the best of all positions tried one by
 * one. The owners in those rows are placed by placeFrame itself, so a change there moves their
 * expected points too.
 */
#include "tmainform.h"
#include "workarea.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

class TestWorkArea : public QObject
{
    Q_OBJECT

private slots:
    void placeFrame_data();
    void placeFrame();
    void fittingScale_data();
    void fittingScale();
    void placeBeside_data();
    void placeBeside();
    void mainWindowInTheWorkArea();
};

void TestWorkArea::placeFrame_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");
    // Centred: x = (1366 − 500) / 2 = 433 and y = (768 − 600) / 2 = 84. The other rows add the
    // area's offset, as 1366 + (1920 − 500) / 2 = 2076 on the second screen.
    QTest::newRow("whole screen") << QRect(0, 0, 1366, 768) << QSize(500, 600) << QPoint(433, 84);
    QTest::newRow("panel on top") << QRect(0, 100, 1366, 668) << QSize(500, 600) << QPoint(433, 134);
    QTest::newRow("taskbar on the left") << QRect(48, 0, 1318, 768) << QSize(500, 600) << QPoint(457, 84);
    QTest::newRow("exactly as tall") << QRect(0, 0, 1366, 600) << QSize(500, 600) << QPoint(433, 0);
    // A frame taller than the area takes the area's top instead of a negative centring offset, and
    // a frame wider than it takes the area's left.
    QTest::newRow("too tall: the top stays in") << QRect(0, 0, 1366, 720) << QSize(500, 766) << QPoint(433, 0);
    QTest::newRow("too tall under a top panel") << QRect(0, 30, 1366, 690) << QSize(500, 766) << QPoint(433, 30);
    QTest::newRow("too wide and too tall") << QRect(10, 20, 400, 300) << QSize(500, 766) << QPoint(10, 20);
    QTest::newRow("second screen") << QRect(1366, 0, 1920, 1040) << QSize(500, 600) << QPoint(2076, 220);
}

void TestWorkArea::placeFrame()
{
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QPoint, topLeft);
    QCOMPARE(workarea::placeFrame(available, frame), topLeft);
}

void TestWorkArea::fittingScale_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("fitting");
    // 16 pixels of frame across and 39 down, which the client's scaled size must fit beside.
    const QMargins frame(8, 31, 8, 8);
    QTest::newRow("100 %, room to spare") << QSize(1366, 728) << frame << 1.0 << 1.0;
    QTest::newRow("125 %, a tall screen") << QSize(1920, 1040) << frame << 1.25 << 1.25;
    // 720 - 39 = 681 rows for 593: 1.148..., down to 73/64.
    QTest::newRow("125 %, 1366 x 768 less 48") << QSize(1366, 720) << frame << 1.25 << 73 / 64.0;
    // At 1.25 the 593 client rows need 741.25, which the 742 rows left under the frame still hold.
    QTest::newRow("just fits") << QSize(1366, 742 + 39) << frame << 1.25 << 1.25;
    // The expected scales are multiples of 1/64: 384 / 491 is about 0.782, and 51/64 would already
    // be too wide.
    QTest::newRow("too narrow") << QSize(400, 1040) << frame << 1.0 << 50 / 64.0;
    QTest::newRow("never below a half") << QSize(200, 200) << frame << 1.0 << 0.5;
    QTest::newRow("no frame") << QSize(491, 593) << QMargins() << 1.0 << 1.0;
}

void TestWorkArea::fittingScale()
{
    QFETCH(QSize, available);
    QFETCH(QMargins, frame);
    QFETCH(qreal, scale);
    QFETCH(qreal, fitting);
    const qreal got = workarea::fittingScale(available, TMainForm::kClientSize, frame, scale);
    QCOMPARE(got, fitting);
    // The window at that scale fits, unless it had to stop at a half.
    if (got > 0.5) {
        QVERIFY(TMainForm::kClientSize.height() * got + frame.top() + frame.bottom() <= available.height());
        QVERIFY(TMainForm::kClientSize.width() * got + frame.left() + frame.right() <= available.width());
    }
}

namespace {

// The main window's frame in the middle of a screen's work area, and its answer and stop boxes.
struct Owner {
    QRect frame;
    QList<workarea::InSight> inSight;
};

Owner centredOwner(const QRect &available)
{
    const QSize frameSize(493, 620);  // the client and a frame of 1 + 26
    const QRect frame(workarea::placeFrame(available, frameSize), frameSize);
    // The client starts one pixel in from the frame's left and 26 down from its top.
    const QPoint client = frame.topLeft() + QPoint(1, 26);
    // The first area weighs 100 and the rest weigh 1, so covering one pixel of it costs as much as
    // a hundred pixels of the others.
    return {frame,
            {{QRect(client + QPoint(152, 232), QSize(329, 73)), 100},
             {QRect(client + QPoint(120, 152), QSize(233, 21)), 1},
             {QRect(client + QPoint(120, 208), QSize(233, 21)), 1},
             {QRect(client + QPoint(360, 160), QSize(121, 37)), 1}}};
}

qint64 coveredBy(const QRect &frame, const QList<workarea::InSight> &inSight)
{
    qint64 cost = 0;
    for (const workarea::InSight &part : inSight) {
        const QRect over = frame.intersected(part.area);
        // Pixels of overlap times the area's weight, so a 10 × 5 overlap with the first owner area
        // adds 5000.
        cost += over.isEmpty() ? 0 : qint64(over.width()) * over.height() * part.weight;
    }
    return cost;
}

}  // namespace

Q_DECLARE_METATYPE(QList<workarea::InSight>)

void TestWorkArea::placeBeside_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QList<workarea::InSight>>("inSight");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("beside");  // where it must stand; (-1, -1): over the owner, covering least

    const QRect wide(0, 0, 1600, 1000), laptop(0, 0, 1366, 768 - 40);
    const Owner onWide = centredOwner(wide), onLaptop = centredOwner(laptop);
    const QPoint over(-1, -1);
    QTest::newRow("1600 x 1000: right of the owner") << wide << onWide.frame << onWide.inSight << QSize(520, 480)
                                                     << QPoint(onWide.frame.right() + 1, onWide.frame.top());
    // Its right edge is 1492, which leaves 107 columns to the area's edge. That is too few for
    // 520, so the window goes left, to 1000 − 520 = 480.
    const QRect nearRight(1000, 100, 493, 620);
    QTest::newRow("no room right: left") << wide << nearRight << QList<workarea::InSight>() << QSize(520, 480)
                                         << QPoint(1000 - 520, 100);
    const QRect low(100, 500, 493, 480);
    // Beside the owner at x 593 and top 500, the 600 rows would end at 1099, so the top is raised
    // to 400 and the bottom lands on 999.
    QTest::newRow("beside, raised to stay in the area")
        << wide << low << QList<workarea::InSight>() << QSize(400, 600) << QPoint(593, 400);
    const QRect narrowArea(0, 0, 700, 1000), top(100, 0, 493, 300);
    // The 100 columns left of the owner and the 107 right of it both fall short of 520, so the
    // window sits under the owner at its left.
    QTest::newRow("no room on either side: below")
        << narrowArea << top << QList<workarea::InSight>() << QSize(520, 480) << QPoint(100, 300);
    QTest::newRow("1366 x 768, a window narrower than the room beside")
        << laptop << onLaptop.frame << onLaptop.inSight << QSize(400, 560)
        << QPoint(onLaptop.frame.right() + 1, onLaptop.frame.top());
    QTest::newRow("1366 x 768, too wide for either side")
        << laptop << onLaptop.frame << onLaptop.inSight << QSize(560, 520) << over;
    QTest::newRow("1366 x 768, too wide and tall")
        << laptop << onLaptop.frame << onLaptop.inSight << QSize(700, 700) << over;
    QTest::newRow("larger than the area") << QRect(0, 0, 800, 600) << QRect(150, 0, 493, 600)
                                          << centredOwner(QRect(0, 0, 800, 600)).inSight << QSize(900, 700) << over;
}

void TestWorkArea::placeBeside()
{
    QFETCH(QRect, available);
    QFETCH(QRect, owner);
    QFETCH(QList<workarea::InSight>, inSight);
    QFETCH(QSize, frame);
    QFETCH(QPoint, beside);
    const QPoint got = workarea::placeBeside(available, owner, frame, inSight);
    if (beside != QPoint(-1, -1)) {
        QCOMPARE(got, beside);
        QVERIFY(!QRect(got, frame).intersects(owner));
        return;
    }
    // Inside the area as far as it can be, and no place there covers less of what the owner shows.
    const QRect placed(got, frame);
    // A frame wider than the area cannot fit, and its left must then be the area's left.
    if (frame.width() <= available.width())
        QVERIFY(placed.left() >= available.left() && placed.right() <= available.right());
    else
        QCOMPARE(placed.left(), available.left());
    if (frame.height() <= available.height())
        QVERIFY(placed.top() >= available.top() && placed.bottom() <= available.bottom());
    else
        QCOMPARE(placed.top(), available.top());
    qint64 least = -1;
    // Tries every top-left that keeps the frame inside the area, or only the area's own top or
    // left when the frame is larger, and keeps the smallest weighted coverage.
    for (int y = available.top(); y <= std::max(available.top(), available.bottom() + 1 - frame.height()); ++y)
        for (int x = available.left(); x <= std::max(available.left(), available.right() + 1 - frame.width()); ++x)
            if (const qint64 c = coveredBy(QRect(QPoint(x, y), frame), inSight); least < 0 || c < least)
                least = c;
    // Only the coverage must match the minimum, so any position that ties with the best one
    // passes.
    QCOMPARE(coveredBy(placed, inSight), least);
}

// The real window on the test's screen (see the CTest registration for the screens): its size as
// always, its frame centred in the work area or, where the area is too short, its top at the area's.
void TestWorkArea::mainWindowInTheWorkArea()
{
    // A fresh directory, so the form starts from an options file of its own.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TMainForm form(FormOptions{dir.filePath(QStringLiteral("options.ini")), 1, false});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), TMainForm::kClientSize);
    const QRect area = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    qInfo() << "work area" << area << "frame" << frame << "scale" << form.devicePixelRatioF();
    // Integer halving: a work area 1366 wide and a frame 493 wide give a left of 436.
    QCOMPARE(frame.left(), area.left() + (area.width() - frame.width()) / 2);
    if (frame.height() <= area.height())
        QCOMPARE(frame.top(), area.top() + (area.height() - frame.height()) / 2);
    else
        QCOMPARE(frame.top(), area.top());
}

QTEST_MAIN(TestWorkArea)
#include "tst_workarea.moc"
