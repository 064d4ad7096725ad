#pragma once

#include "messagebox.h"
#include "tmainform.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class LinkLabel;
class QPushButton;

// A message box the window showed, as the recorder caught it.
struct ShownBox {
    messagebox::Kind kind;
    QString title;
    QString text;
};

// The real main window on a settings file in a temporary folder of its own, with its message
// boxes and the browser caught by recorders. A test class derives from it and calls setUp()
// from its init() and tearDown() from its cleanup().
class WindowFixture
{
public:
    enum class Boxes { Recorded, Real };

    // Empties the records, removes the settings file, catches the browser and (unless Real) the boxes.
    void setUp(Boxes boxes = Boxes::Recorded);
    // Closes the window; puts back the real boxes, browser and tray probe. The records stay.
    void tearDown();

    // Makes the window on settingsPath() with the joke draw seeded by seed, not yet shown.
    void create(quint64 seed = 1);
    // Makes the window and shows it, waiting until it is on the screen.
    void start(quint64 seed = 1);
    // Clicks button, which ends the window: it must finish once and be gone.
    void closeWith(QPushButton *button);

    QString settingsPath() const { return dir.filePath(QStringLiteral("options.ini")); }
    // The stop's position in the stop boxes, -1 when the table has no such stop.
    int stop(const QString &name) const;
    // Two-stop mode with the two stops chosen by the program, then Find.
    void chooseTwoStops(const QString &a, const QString &b);
    // The texts of the boxes of one kind shown so far, in order.
    QStringList texts(messagebox::Kind kind) const;
    // Fails the running test if an error box was shown, naming its texts.
    void expectNoError() const;
    // Fails the running test unless link looks like the window's links (underlined, dark blue, a hand
    // cursor, wide enough for its text) and reads as a link named by its text.
    static void expectLooksAndReadsLikeALink(LinkLabel *link);
    // Fails the running test unless window, standing over the main window, comes back with it from
    // the tray in the normal state, round after round, after the desktop minimized the two together.
    void expectBackFromTheTrayWith(QWidget *window);
    // Fails the running test unless window, opened from the main window, stands inside the work
    // area, beside the main window where the area has room on a side, and off the "Результат"
    // frame where the area has room beside that frame.
    void expectPlacedBeside(QWidget *window);

protected:
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    QList<ShownBox> boxes;
    QStringList opened;  // web addresses, in the order the window asked for them
};

// A window test whose every test function starts on the shown window and must end without an
// error box; QtTest finds the init() and cleanup() of a base class too.
class StartedWindowTest : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
};
