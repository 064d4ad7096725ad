// The heap over many openings of the windows that stand over the main window: each opening must
// give back what it took, so a long session stays as small as a short one.
#include "linklabel.h"
#include "resultlist.h"
#include "stopbox.h"
#include "tmainform.h"
#include "tperesadkiform.h"
#include "troutform.h"
#include "windowfixture.h"

#include <QPushButton>
#include <QTest>

// GCC says AddressSanitizer is on by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZELTA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELTA_ASAN 1
#endif
#endif

#if defined(ZELTA_ASAN)
#include <cstddef>
// The sanitizer's runtime gives it; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <cstdio>
#include <functional>

namespace {

// Bytes handed out by the allocator and not yet given back, whichever allocator the build uses.
qint64 heapInUse()
{
#if defined(ZELTA_ASAN)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

constexpr int kWarmUp = 100;  // the caches of the style and the fonts fill during the first openings
// A palette made afresh for each opening grows the heap by about 7 KB an opening, 3.5 MB over these
// 500, against a flat heap (a few KB of allocator noise) when the windows give back what they took.
constexpr int kOpenings = 600;
constexpr qint64 kAllowedGrowth = 128 * 1024;

}  // namespace

class TestWindowHeap : public StartedWindowTest
{
    Q_OBJECT

private slots:
    void flatOverManyOpenings_data();
    void flatOverManyOpenings();

private:
    // Opens the window, draws it as the screen would and closes it, until it is gone.
    bool openAndClose(const std::function<void()> &open);
};

bool TestWindowHeap::openAndClose(const std::function<void()> &open)
{
    open();
    auto *w = form->findChild<QDialog *>();
    if (!w || !w->isVisible())
        return false;
    static_cast<void>(w->grab());  // every control painted, with the window's colours
    w->close();
    QCoreApplication::processEvents();  // what a running program would have handled meanwhile
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !form->findChild<QDialog *>();
}

void TestWindowHeap::flatOverManyOpenings_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("journeys") << u"journeys"_qs;
    QTest::newRow("route's stops") << u"route"_qs;
}

void TestWindowHeap::flatOverManyOpenings()
{
    QFETCH(QString, window);
    std::function<void()> open;
    if (window == u"journeys") {
        chooseTwoStops(u"Бахметьева"_qs, u"Репное"_qs);
        QVERIFY(form->Label12->isVisible());
        open = [this] { form->Label12Click(); };
    } else {
        form->ComboBox1->setSelectedIndex(stop(u"Бахметьева"_qs));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        form->ListBox1->setCurrentRow(0);  // shows the route, and its stops' link
        QVERIFY(form->AllStops->isVisible());
        open = [this] { form->AllStopsClick(); };
    }
    for (int i = 0; i < kWarmUp; ++i)
        QVERIFY2(openAndClose(open), qPrintable(QStringLiteral("opening %1").arg(i + 1)));
    const qint64 before = heapInUse();
    for (int i = kWarmUp; i < kOpenings; ++i)
        QVERIFY2(openAndClose(open), qPrintable(QStringLiteral("opening %1").arg(i + 1)));
    const qint64 growth = heapInUse() - before;
    // Beside the test's log, which the offscreen platform's warnings may have filled.
    std::printf("%s: heap %lld bytes after %d openings, %+lld over the next %d\n", qPrintable(window), before, kWarmUp,
                growth, kOpenings - kWarmUp);
    std::fflush(stdout);
    QVERIFY2(growth < kAllowedGrowth, qPrintable(QStringLiteral("the heap grew by %1 bytes").arg(growth)));
}

QTEST_MAIN(TestWindowHeap)
#include "tst_windowheap.moc"
