#pragma once

#include "stops.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class LinkLabel;
class ResultList;
class SizedLabel;
class StopBox;

// The main window. Controls carry the names the handlers use; each handler
// reads controls, calls a module and writes controls.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Handlers, one per event of the window's controls.
    void FormCreate();
    void CheckBox1Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void Button1Click();
    void ListBox1Click();
    void numberClick();
    void Label9Click();
    void Label9MouseMove();
    void Label9MouseLeave();
    void Label7Click();
    void Label7MouseMove();
    void Label7MouseLeave();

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

    // Program-wide data, filled by FormCreate.
    stops::Table ostanovki;

private:
    void createControls();
    void createBanner();
    void createSearchControls();
    void createResultFrames();
    void createJokeFrame();
    void createBottomControls();
    void connectHandlers();
    void setTabOrder();
};
