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
    void mainWindowInTheWorkArea();
};

void TestWorkArea::placeFrame_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("whole screen") << QRect(0, 0, 1366, 768) << QSize(500, 600) << QPoint(433, 84);
    QTest::newRow("panel on top") << QRect(0, 100, 1366, 668) << QSize(500, 600) << QPoint(433, 134);
    QTest::newRow("taskbar on the left") << QRect(48, 0, 1318, 768) << QSize(500, 600) << QPoint(457, 84);
    QTest::newRow("exactly as tall") << QRect(0, 0, 1366, 600) << QSize(500, 600) << QPoint(433, 0);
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
    const QMargins frame(8, 31, 8, 8);
    QTest::newRow("100 %, room to spare") << QSize(1366, 728) << frame << 1.0 << 1.0;
    QTest::newRow("125 %, a tall screen") << QSize(1920, 1040) << frame << 1.25 << 1.25;
    // 720 - 39 = 681 rows for 593: 1.148..., down to 73/64.
    QTest::newRow("125 %, 1366 x 768 less 48") << QSize(1366, 720) << frame << 1.25 << 73 / 64.0;
    QTest::newRow("just fits") << QSize(1366, 742 + 39) << frame << 1.25 << 1.25;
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

// The real window on the test's screen (see the CTest registration for the screens): its size as
// always, its frame centred in the work area or, where the area is too short, its top at the area's.
void TestWorkArea::mainWindowInTheWorkArea()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TMainForm form(FormOptions{dir.filePath(QStringLiteral("options.ini")), 1, false});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), TMainForm::kClientSize);
    const QRect area = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    qInfo() << "work area" << area << "frame" << frame << "scale" << form.devicePixelRatioF();
    QCOMPARE(frame.left(), area.left() + (area.width() - frame.width()) / 2);
    if (frame.height() <= area.height())
        QCOMPARE(frame.top(), area.top() + (area.height() - frame.height()) / 2);
    else
        QCOMPARE(frame.top(), area.top());
}

QTEST_MAIN(TestWorkArea)
#include "tst_workarea.moc"
