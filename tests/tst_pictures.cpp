// The pictures on a screen of the scale this run is given (QT_SCALE_FACTOR, 1 unless set): the banner
// drawn for it, and icons from the whole set, each size a picture of its own.
#include "cooltrayicon.h"
#include "tmainform.h"

#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void bannerForTheScreensScale();
    void windowDrawnAtTheScreensScale();
    void iconsOfEverySize_data();
    void iconsOfEverySize();

private:
    qreal scale = 1;
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
};

void TestPictures::initTestCase()
{
    bool given = false;
    scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    if (!given)
        scale = 1;
    QCOMPARE(qApp->devicePixelRatio(), scale);
    form = std::make_unique<TMainForm>(FormOptions{dir.filePath(u"options.ini"_qs), 1});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->devicePixelRatioF(), scale);
}

void TestPictures::cleanupTestCase()
{
    form.reset();
}

// The picture shown is the file drawn for the scale, pixel for pixel, not the other one resized.
void TestPictures::bannerForTheScreensScale()
{
    const QPixmap shown = form->Image1->pixmap();
    QCOMPARE(shown.devicePixelRatio(), scale);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(500, 158));
    const QImage drawn(scale == 2 ? u":/assets/banner@2x.jpg"_qs : u":/assets/banner.jpg"_qs);
    QCOMPARE(drawn.size(), scale == 2 ? QSize(1000, 316) : QSize(500, 158));
    QCOMPARE(shown.size(), drawn.size());
    QVERIFY(shown.toImage().convertToFormat(QImage::Format_RGB32) == drawn.convertToFormat(QImage::Format_RGB32));
}

void TestPictures::windowDrawnAtTheScreensScale()
{
    const QPixmap grab = form->grab();
    QCOMPARE(grab.size(), QSize(qRound(491 * scale), qRound(593 * scale)));
    // The banner stands in the window's top-left corner from its ninth row on.
    const QImage window = grab.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage banner = form->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const int k = qRound(scale);
    const QPoint inBanner(300 * k, 120 * k);  // the road, where no label lies over it
    QCOMPARE(QColor(window.pixel(inBanner - QPoint(0, 8 * k))), QColor(banner.pixel(inBanner)));
}

void TestPictures::iconsOfEverySize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("file");

    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(size)))
            << size << (size == 32 ? u":/assets/icon.png"_qs : u":/assets/icon-%1.png"_qs.arg(size));
}

void TestPictures::iconsOfEverySize()
{
    QFETCH(int, size);
    QFETCH(QString, file);
    const QImage drawn(file);
    QCOMPARE(drawn.size(), QSize(size, size));
    const QIcon tray = form->CoolTrayIcon->icon()->icon();
    for (const QIcon &icon : {form->windowIcon(), tray}) {
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        // Asked for at its own size, each size gives its own picture, unscaled.
        const QImage got = icon.pixmap(QSize(size, size), 1.0).toImage();
        QVERIFY(got.convertToFormat(QImage::Format_ARGB32) == drawn.convertToFormat(QImage::Format_ARGB32));
    }
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
