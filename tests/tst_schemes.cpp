// The windows under the desktop's colour scheme: legible on a dark one, as on a light one; the
// current row, control borders and the focus mark stand out under both.
#include "controlstyle.h"
#include "focusmark.h"
#include "linklabel.h"
#include "resultlist.h"
#include "sizedlabel.h"
#include "stopbox.h"
#include "tmainform.h"
#include "tperesadkiform.h"
#include "troutform.h"
#include "windowpalette.h"

#include "buildconfig.h"
#include "contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// A dark scheme as desktops ship them: light text on dark grounds, in every group.
QPalette darkScheme()
{
    // The two-colour constructor fills every role from a button and a window colour. The loop then
    // overwrites the roles a desktop scheme sets, so any role not named below keeps the
    // constructor's value.
    QPalette p(QColor(0xee, 0xee, 0xee), QColor(0x35, 0x35, 0x35));
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The disabled group keeps the same dark grounds and only greys its text roles, as a
        // desktop scheme does.
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, QColor(0x35, 0x35, 0x35));
        p.setColor(g, QPalette::WindowText, off ? QColor(0x80, 0x80, 0x80) : QColor(0xee, 0xee, 0xee));
        p.setColor(g, QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        p.setColor(g, QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
        p.setColor(g, QPalette::Text, off ? QColor(0x80, 0x80, 0x80) : QColor(0xfa, 0xfa, 0xfa));
        p.setColor(g, QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
        p.setColor(g, QPalette::ButtonText, off ? QColor(0x80, 0x80, 0x80) : QColor(0xfa, 0xfa, 0xfa));
        // The highlight is the same in all three groups, so a row keeps one highlight whether or
        // not the window is active.
        p.setColor(g, QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(g, QPalette::Midlight, QColor(0x45, 0x45, 0x45));
        p.setColor(g, QPalette::Mid, QColor(0x25, 0x25, 0x25));
        p.setColor(g, QPalette::Dark, QColor(0x20, 0x20, 0x20));
        p.setColor(g, QPalette::Shadow, Qt::black);
    }
    return p;
}

// Where a control draws its caption, in the window's coordinates.
QRect captionArea(const QWidget *control, const QWidget *window)
{
    // A label's caption fills the whole widget. Check boxes and group boxes draw a box or frame
    // besides the text, so the style is asked for the text's rectangle alone.
    QRect area = control->rect();
    if (const auto *box = qobject_cast<const QCheckBox *>(control)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        // SE_CheckBoxContents leaves out the indicator square, so only the caption's text and
        // ground are measured.
        area = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
    } else if (const auto *frame = qobject_cast<const QGroupBox *>(control)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(frame);
        opt.text = frame->title();
        opt.textAlignment = frame->alignment();
        // The line width and sub-controls mirror what the group box draws, so that the style
        // reports the title's rectangle as it is painted.
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        area = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
    }
    // The rectangle is moved into the window's coordinates to match a grab of the whole window,
    // and clipped to the window so a control reaching past its edge never points outside the
    // image.
    return QRect(control->mapTo(window, area.topLeft()), area.size()).intersected(window->rect());
}

QString hex(QRgb c)
{
    // QColor::name gives "#rrggbb", which keeps the failure messages short.
    return QColor(c).name();
}

}  // namespace

class TestSchemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void captionsLegibleOnDarkScheme_data();
    void captionsLegibleOnDarkScheme();
    void linksKeepTheirColoursOnDarkScheme();
    void menusFollowTheDesktop();
    void lightSchemeLooksAsBefore_data();
    void lightSchemeLooksAsBefore();
    void highlightLegible_data();
    void highlightLegible();
    void controlBordersStandOut_data();
    void controlBordersStandOut();
    void focusMarkAroundEveryControl_data();
    void focusMarkAroundEveryControl();

private:
    // The window as the program shows it, built after the desktop's scheme is in place.
    TMainForm *open(const QPalette &scheme);
    void chooseFirstRoute();
    // The window of that name, open and active over the main window: "main", "route", "journeys".
    QWidget *openWindow(const QString &window, const QPalette &scheme);

    // Holds the options.ini given to every form. QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir dir;
    // The application's palette as the test started. It serves as the light scheme and is put back
    // after every test.
    QPalette desktopLight;
    // The main window under test. It is destroyed in cleanup and rebuilt by open, so each test
    // gets a window made under its own scheme.
    std::unique_ptr<TMainForm> form;
};

void TestSchemes::initTestCase()
{
    // Captured before any test calls setPalette, so it is the desktop's own scheme.
    desktopLight = QApplication::palette();
    // The reference is a light scheme: dark text on light grounds.
    QVERIFY(contrast::luminance(desktopLight.color(QPalette::WindowText).rgb()) < 0.1);
    QVERIFY(contrast::luminance(desktopLight.color(QPalette::Base).rgb()) > 0.8);
    // QApplication takes ownership of the style, which then applies to every window the tests
    // open.
    QApplication::setStyle(new ControlStyle);
}

void TestSchemes::cleanup()
{
    form.reset();
    QApplication::setPalette(desktopLight);
}

TMainForm *TestSchemes::open(const QPalette &scheme)
{
    // The form is reset before the palette is restored, so no window is left that would repaint
    // under the light palette while the next test starts.
    QApplication::setPalette(scheme);
    // Assigning a new form destroys the previous one, if any, after the new one is built.
    form = std::make_unique<TMainForm>(FormOptions{dir.filePath(u"options.ini"_qs), 1});
    form->show();
    // Returns null rather than a window that has not been painted yet, so a caller's
    // QVERIFY(open(...)) fails before grabbing a blank image.
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form.get();
}

// Fills the result frame's link and description, and highlights a row.
void TestSchemes::chooseFirstRoute()
{
    ResultList *list = form->ListBox1;
    QVERIFY(list->count() > 0);
    // visualItemRect is in the viewport's coordinates, so the click goes to the viewport rather
    // than the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QVERIFY(!form->number->text().isEmpty());
    QVERIFY(!form->descr->text().isEmpty());
}

void TestSchemes::captionsLegibleOnDarkScheme_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");

    // Each row pairs a control's object name with the caption it must show once the first route is
    // chosen, including the two counts.
    QTest::newRow("version over the banner") << u"Label10"_qs << u"Версия "_qs + buildconfig::version();
    QTest::newRow("date over the banner") << u"Label11"_qs << u"22.07.2009"_qs;
    QTest::newRow("first stop") << u"Label1"_qs << u"Первая остановка"_qs;
    QTest::newRow("mode") << u"CheckBox1"_qs << u"По одной остановке"_qs;
    QTest::newRow("second stop") << u"Label2"_qs << u"Вторая остановка"_qs;
    QTest::newRow("result frame") << u"GroupBox1"_qs << u"Результат"_qs;
    QTest::newRow("statistics frame") << u"GroupBox2"_qs << u"Статистика"_qs;
    QTest::newRow("joke frame") << u"GroupBox3"_qs << u"Анекдот"_qs;
    QTest::newRow("found") << u"Label6"_qs << u"Маршрутов найдено:"_qs;
    QTest::newRow("found count") << u"Label8"_qs << u"10"_qs;
    QTest::newRow("in the table") << u"Label5"_qs << u"Всего в базе:"_qs;
    QTest::newRow("table count") << u"Label4"_qs << u"290"_qs;
    QTest::newRow("route description") << u"descr"_qs << u"Репное — Вокзал"_qs;
    QTest::newRow("route link") << u"number"_qs << u"16в"_qs;
    QTest::newRow("program page link") << u"Label9"_qs << u"Справочник маршрутов Воронежа ЗЕЛТА. Страница программы"_qs;
}

void TestSchemes::captionsLegibleOnDarkScheme()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QVERIFY(open(darkScheme()));
    chooseFirstRoute();
    QWidget *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QString shown;
    // Only labels, check boxes and group boxes are read. Any other type leaves shown empty and
    // fails the comparison, so contrast is never measured on the wrong widget.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        shown = label->text();
    else if (const auto *box = qobject_cast<const QCheckBox *>(widget))
        shown = box->text();
    else if (const auto *frame = qobject_cast<const QGroupBox *>(widget))
        shown = frame->title();
    QCOMPARE(shown, caption);

    // The whole window is grabbed and only the caption's area is judged. The text colour must
    // stand at 4.5:1 or more against its ground.
    const QImage image = form->grab().toImage();
    const QRect area = captionArea(widget, form.get());
    QVERIFY(!area.isEmpty());
    const contrast::Legibility l = contrast::legibility(image, area);
    QVERIFY2(l.ratio >= 4.5,
             qPrintable(u"%1: %2 on %3 is %4:1"_qs.arg(control, hex(l.text), hex(l.ground)).arg(l.ratio, 0, 'f', 2)));
    // And the ground is the window's light one, whatever the scheme.
    QVERIFY2(contrast::luminance(l.ground) > 0.7, qPrintable(hex(l.ground)));
}

void TestSchemes::linksKeepTheirColoursOnDarkScheme()
{
    QVERIFY(open(darkScheme()));
    chooseFirstRoute();
    // The link colours the window keeps under any scheme: blue at rest, red under the mouse.
    const QColor blue(0, 0, 160), red(255, 0, 0);
    for (const LinkLabel *link : {form->Label9, form->Label7, form->number}) {
        QCOMPARE(link->color(), blue);
        // Only the link's own rectangle is grabbed, so the text colour found there belongs to that
        // link and to no neighbour.
        const QImage image = form->grab(QRect(link->mapTo(form.get(), QPoint()), link->size())).toImage();
        // The drawn text must be exactly the blue the label reports, not a colour taken from the
        // dark scheme.
        QCOMPARE(contrast::legibility(image, image.rect()).text, blue.rgb());
    }
    // Moving the mouse onto the first link must turn both its property and its drawn pixels red.
    QTest::mouseMove(form->Label9, QPoint(10, 5));
    QCOMPARE(form->Label9->color(), red);
    const QImage lit = form->grab(QRect(form->Label9->mapTo(form.get(), QPoint()), form->Label9->size())).toImage();
    QCOMPARE(contrast::legibility(lit, lit.rect()).text, red.rgb());
}

// Menus and message boxes are windows of their own and keep the desktop's scheme.
void TestSchemes::menusFollowTheDesktop()
{
    const QPalette dark = darkScheme();
    QVERIFY(open(dark));
    for (const QMenu *menu : {form->PopupMenu1, form->PopupMenu2}) {
        // Menus are top-level windows, so they take the application palette rather than the
        // form's.
        QVERIFY(menu->isWindow());
        QCOMPARE(menu->palette().color(QPalette::Window), dark.color(QPalette::Window));
        QCOMPARE(menu->palette().color(QPalette::WindowText), dark.color(QPalette::WindowText));
    }
    // The form itself must differ from the dark scheme, which shows it sets its own palette.
    QVERIFY(form->palette().color(QPalette::Window) != dark.color(QPalette::Window));
}

void TestSchemes::lightSchemeLooksAsBefore_data()
{
    QTest::addColumn<bool>("routeChosen");
    QTest::addColumn<bool>("twoStops");

    QTest::newRow("first frame") << false << false;
    QTest::newRow("route chosen, row highlighted") << true << false;
    QTest::newRow("two stops, second box enabled") << false << true;
}

// On the light scheme the window's own palette draws what the scheme drew: compared with the same
// window drawn in the scheme's palette and the white ground alone, it is the same to the pixel.
void TestSchemes::lightSchemeLooksAsBefore()
{
    QFETCH(bool, routeChosen);
    QFETCH(bool, twoStops);
    QVERIFY(open(desktopLight));
    if (twoStops)
        form->CheckBox1->setChecked(false);
    if (routeChosen)
        chooseFirstRoute();
    form->ComboBox1->clearFocus();  // no blinking text cursor to differ between the grabs
    const QImage own = form->grab().toImage();

    // The window's own departures from the scheme: the white ground and a darker highlight.
    QPalette schemeWithWhiteGround = desktopLight;
    // This rebuilds by hand what the window's own palette should equal on a light desktop: the
    // scheme with a white ground and the highlight from windowPalette(), active and inactive.
    schemeWithWhiteGround.setColor(QPalette::Window, Qt::white);
    schemeWithWhiteGround.setColor(QPalette::Active, QPalette::Highlight, windowPalette().color(QPalette::Highlight));
    schemeWithWhiteGround.setColor(QPalette::Inactive, QPalette::Highlight,
                                   windowPalette().color(QPalette::Inactive, QPalette::Highlight));
    form->setPalette(schemeWithWhiteGround);
    const QImage scheme = form->grab().toImage();
    // Sizes are compared first, so a size mismatch is reported clearly rather than only as unequal
    // images.
    QCOMPARE(own.size(), scheme.size());
    QVERIFY(own == scheme);
}

QWidget *TestSchemes::openWindow(const QString &window, const QPalette &scheme)
{
    if (!open(scheme))
        return nullptr;
    QWidget *w = form.get();
    // "main, no routes" leaves the window as opened, "main, routes listed" chooses a route, and
    // any other name returns null.
    if (window == u"main, routes listed"_qs) {
        chooseFirstRoute();
    } else if (window == u"route"_qs) {
        chooseFirstRoute();
        // After a route is chosen, AllStopsClick opens the route window, which is found as a child
        // of the form.
        form->AllStopsClick();
        w = form->findChild<TRouteForm *>();
    } else if (window == u"journeys"_qs) {
        // Unchecking single-stop mode enables the second box. A search between the two named stops
        // then lets Label12Click open the journeys window.
        form->CheckBox1->setChecked(false);
        form->ComboBox1->setSelectedIndex(form->ComboBox1->findText(u"Бахметьева"_qs));
        form->ComboBox2->setSelectedIndex(form->ComboBox2->findText(u"Репное"_qs));
        form->Button1Click();
        form->Label12Click();
        w = form->findChild<TPeresadkiForm *>();
    } else if (window != u"main, no routes"_qs) {
        return nullptr;
    }
    if (!w)
        return nullptr;
    w->show();
    w->activateWindow();
    // Waiting for activation lets focus and the focus mark behave as in real use. A window that
    // never becomes active returns null, so the caller's QVERIFY fails.
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

void TestSchemes::highlightLegible_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("where");
    // Each place is checked under both schemes, which gives six rows.
    for (const bool dark : {false, true}) {
        const char *scheme = dark ? "dark" : "light";
        QTest::addRow("%s: result list", scheme) << dark << u"list"_qs;
        QTest::addRow("%s: tray menu", scheme) << dark << u"tray menu"_qs;
        QTest::addRow("%s: joke's menu", scheme) << dark << u"joke menu"_qs;
    }
}

// The current row and the menu item under the keys: white text on the highlight at 4.5:1, as drawn.
void TestSchemes::highlightLegible()
{
    QFETCH(bool, dark);
    QFETCH(QString, where);
    QVERIFY(open(dark ? darkScheme() : desktopLight));
    QImage image;
    QRect area;
    if (where == u"list"_qs) {
        chooseFirstRoute();
        // The viewport is grabbed because visualItemRect uses the viewport's coordinates, so the
        // image and the area match.
        image = form->ListBox1->viewport()->grab().toImage();
        area = form->ListBox1->visualItemRect(form->ListBox1->item(0));
    } else {
        QMenu *menu = where == u"tray menu"_qs ? form->PopupMenu2 : form->PopupMenu1;
        menu->popup(form->geometry().center());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction *first = menu->actions().constFirst();
        // Making the first action active highlights it as the arrow keys would. actionGeometry is
        // in the menu's coordinates, matching the menu's own grab.
        menu->setActiveAction(first);
        image = menu->grab().toImage();
        area = menu->actionGeometry(first);
        // The menu is hidden so it does not stay on screen into the next test.
        menu->hide();
    }
    const contrast::Legibility l = contrast::legibility(image, area);
    QVERIFY2(l.ratio >= 4.5,
             qPrintable(u"%1 on %2 is %3:1"_qs.arg(hex(l.text), hex(l.ground)).arg(l.ratio, 0, 'f', 2)));
    // The ground is the highlight, not the row's or menu's own.
    QVERIFY2(contrast::ratio(l.ground, windowPalette().color(QPalette::Highlight).rgb()) < 1.1,
             qPrintable(hex(l.ground)));
}

void TestSchemes::controlBordersStandOut_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    // Seven controls under two schemes give fourteen rows.
    for (const bool dark : {false, true}) {
        const char *scheme = dark ? "dark" : "light";
        QTest::addRow("%s: first stop box", scheme) << dark << u"main, no routes"_qs << u"ComboBox1"_qs;
        QTest::addRow("%s: Найти", scheme) << dark << u"main, no routes"_qs << u"Button1"_qs;
        QTest::addRow("%s: О программе", scheme) << dark << u"main, no routes"_qs << u"Button2"_qs;
        QTest::addRow("%s: mode check box", scheme) << dark << u"main, no routes"_qs << u"CheckBox1"_qs;
        QTest::addRow("%s: route filter", scheme) << dark << u"route"_qs << u"Filter"_qs;
        QTest::addRow("%s: route box", scheme) << dark << u"route"_qs << u"RouteBox"_qs;
        QTest::addRow("%s: journeys' close button", scheme) << dark << u"journeys"_qs << u"CloseButton"_qs;
    }
}

// The left edge of each control's outline, half-way down, against the ground just outside it.
void TestSchemes::controlBordersStandOut()
{
    QFETCH(bool, dark);
    QFETCH(QString, window);
    QFETCH(QString, control);
    QWidget *w = openWindow(window, dark ? darkScheme() : desktopLight);
    QVERIFY(w);
    QWidget *c = w->findChild<QWidget *>(control);
    QVERIFY(c);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();  // what has the focus shows the highlighted outline instead
    QRect outline = c->rect();
    // For a check box, the outline judged is its indicator square, not the widget's whole
    // rectangle.
    if (const auto *box = qobject_cast<const QCheckBox *>(c)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        outline = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
    }
    const QImage image = w->grab().toImage();
    // This is the outline's left edge, half-way down, mapped into the grabbed window's
    // coordinates.
    const QPoint at = c->mapTo(w, QPoint(outline.left(), outline.center().y()));
    // The ground is sampled 2 px left of the edge, outside the outline.
    const QRgb ground = image.pixel(at.x() - 2, at.y());
    // The edge pixel and the one to its right are both tried, so a border drawn 1 px inside still
    // counts. For example, 1.8:1 at the edge and 3.4:1 beside it gives 3.4 and passes. Starting at
    // 1 is the lowest ratio two colours can have.
    double strongest = 1;
    for (int dx = 0; dx < 2; ++dx)
        strongest = std::max(strongest, contrast::ratio(image.pixel(at.x() + dx, at.y()), ground));
    QVERIFY2(strongest >= 3.0,
             qPrintable(u"%1: %2:1 on %3"_qs.arg(control).arg(strongest, 0, 'f', 2).arg(hex(ground))));
}

void TestSchemes::focusMarkAroundEveryControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window, empty result list") << u"main, no routes"_qs;
    QTest::newRow("main window, routes listed") << u"main, routes listed"_qs;
    QTest::newRow("route window") << u"route"_qs;
    QTest::newRow("journeys window") << u"journeys"_qs;
}

// Every control the keys reach gets a ring 2 px wide at 3:1 at least against what it covers, the
// lists, the joke and the links as much as buttons and boxes.
void TestSchemes::focusMarkAroundEveryControl()
{
    QFETCH(QString, window);
    QWidget *w = openWindow(window, darkScheme());
    QVERIFY(w);
    // The first box is cleared and a search is run, leaving the result list empty, so the list's
    // ring is checked with no rows in it.
    if (window == u"main, no routes"_qs) {
        form->ComboBox1->setSelectedIndex(-1);
        form->Button1Click();
        QCOMPARE(form->ListBox1->count(), 0);
    }
    // The window's FocusMark reports which control it currently rings. The loop waits on it before
    // each grab.
    const FocusMark *mark = w->findChild<FocusMark *>();
    QVERIFY(mark);
    QStringList seen;
    for (QWidget *control : w->findChildren<QWidget *>()) {
        // Controls that Tab cannot reach, that are hidden or disabled, or that pass focus to a
        // proxy are skipped. The proxy is visited in its own turn.
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(w) || !control->isEnabled()
            || control->focusProxy())
            continue;
        // With no focus, the mark must ring nothing, so the "before" image holds no ring.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QTRY_COMPARE(mark->marked(), nullptr);
        const QImage before = w->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        // The "after" grab waits until the mark has moved to this control, so the two images
        // differ only by its ring.
        QTRY_COMPARE(mark->marked(), control);
        const QImage after = w->grab().toImage();
        const QRect place(control->mapTo(w, QPoint()), control->size());
        // The ring is 2 px wide around the control's place. At least 90% of it must be drawn, and
        // its weakest part must stand at 3:1 against what it covers.
        const contrast::Mark m = contrast::markAround(before, after, place, 2);
        QVERIFY2(m.share >= 0.9 && m.weakest >= 3.0,
                 qPrintable(u"%1: %2 % of the ring drawn, at %3:1"_qs.arg(control->objectName())
                                .arg(100 * m.share, 0, 'f', 0)
                                .arg(m.weakest, 0, 'f', 2)));
        seen.append(control->objectName());
    }
    qInfo() << window << seen;
    // Logging the reached controls shows which ones a window offered. At least three per window
    // keeps the test from passing on a window where Tab reaches almost nothing.
    QVERIFY(seen.size() >= 3);
}

QTEST_MAIN(TestSchemes)
#include "tst_schemes.moc"
