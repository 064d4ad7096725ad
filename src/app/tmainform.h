#pragma once

#include "jokedraw.h"
#include "lastchoices.h"
#include "stops.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class Announcement;
class LinkLabel;
class CoolTrayIcon;
class ResultList;
class SizedLabel;
class StopBox;
class TPeresadkiForm;
class TRouteForm;

// What differs between the program and a test of its window.
struct FormOptions {
    QString settingsPath;             // empty: "options.ini" where the program keeps it
    std::optional<quint64> jokeSeed;  // empty: seeded from the clock
    bool runFormCreate = true;        // false: the bare window, for measuring what FormCreate costs
};

// The main window. Controls carry the names the handlers use; each handler
// reads controls, calls a module and writes controls.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    // The window's fixed size, its frame aside.
    static constexpr QSize kClientSize{491, 593};

    explicit TMainForm(const FormOptions &options = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The About text: the authors, the site and the year, one a line, then the Qt it runs with.
    static QString aboutText();
    // About's button that shows the notices of the code of others the program runs with.
    static inline const QString kNoticesCaption = QStringLiteral("Лицензии");

    // The window is closing or has closed (its settings written or tried).
    bool isClosing() const { return m_closed; }
    // Whether closing wrote the settings.
    bool settingsWritten() const { return m_written; }
    // The end of the session: closes at once with no box, the settings written unless closing
    // already; whether they are written. failure: the text of why not.
    bool endSession(QString &failure);
    // Where the settings are kept.
    const QString &settingsPath() const { return m_settingsPath; }

    // Handlers, one per event of the window's controls.
    void FormCreate();
    void CheckBox1Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void Button1Click();
    void ListBox1Click();
    void numberClick();
    void Label12Click();
    void AllStopsClick();
    void Label9Click();
    void Label9MouseMove();
    void Label9MouseLeave();
    void Label7Click();
    void Label7MouseMove();
    void Label7MouseLeave();
    void N1Click();
    void Button2Click();
    void Button3Click();
    void N2Click();
    void N7Click();
    void N4Click();
    void N6Click();
    void FormDestroy();

    // Controls.
    QLabel *Image1 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label1 = nullptr;
    StopBox *ComboBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLabel *Label2 = nullptr;
    StopBox *ComboBox2 = nullptr;
    QPushButton *Button1 = nullptr;
    ResultList *ListBox1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    LinkLabel *number = nullptr;
    SizedLabel *descr = nullptr;
    LinkLabel *Label12 = nullptr;  // "Как доехать с пересадкой", only after "нет прямых" for two stops
    LinkLabel *AllStops = nullptr;  // "Все остановки (N)", beside number while it shows a route
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label6 = nullptr;
    SizedLabel *Label8 = nullptr;
    QLabel *Label5 = nullptr;
    SizedLabel *Label4 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QPlainTextEdit *Memo3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    LinkLabel *Label9 = nullptr;
    LinkLabel *Label7 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QAction *N1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *N2 = nullptr;
    QAction *N7 = nullptr;
    QAction *N3 = nullptr;
    QAction *N4 = nullptr;
    QAction *N5 = nullptr;
    QAction *N6 = nullptr;
    ::CoolTrayIcon *CoolTrayIcon = nullptr;

    // Program-wide data, filled by FormCreate.
    stops::Table ostanovki;
    QStringList anekdoty;

signals:
    // The window has closed and written its settings: the program may end.
    void finished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createBanner();
    void createSearchControls();
    void createResultFrames();
    void createPeresadkiLink();
    void createAllStopsLink();
    void showAllStopsLink();
    void startFromRouteStop(int stop, bool second);
    void openRouteStops(const QString &code);
    void createJokeFrame();
    void createBottomControls();
    void createTrayIcon();
    void showJoke(bool atStart);
    void readSettings();
    void closeForm();
    bool beginClosing();
    void writeOnClose();
    void connectHandlers();
    void setTabOrder();
    Choices choices() const;
    void closePeresadki();
    bool tellMissingStop();
    void showInResult(const QString &text, bool wrapped);
    bool hasJourneys(int from, int to) const;

    QString m_settingsPath;
    // A file there at start that could not be read is never replaced: its content would be lost.
    bool m_settingsReadable = true;
    jokes::Draw m_draw;
    QStringListModel *m_stopNames = nullptr;  // the stops both boxes list: one list, not an item per name in each box
    LastChoices m_lastChoices;
    bool m_closed = false;
    bool m_written = false;
    QString m_writeFailure;                // why the settings were not written at close
    QPointer<TPeresadkiForm> m_peresadki;  // one such window at a time
    QPointer<TRouteForm> m_routeForm;      // one at a time too; a Find leaves it open
    int m_journeyFrom = -1;                // the stops of the Find that offered the link
    int m_journeyTo = -1;
    Announcement *m_announcement = nullptr;  // says what Find found to assistive technology
};
