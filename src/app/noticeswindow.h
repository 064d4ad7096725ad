#pragma once

#include "notices.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Лицензии": the components the program runs with, and the notice of the one chosen. The list
// and the text take the keyboard in turn (Tab); a screen reader hears each by its name.
class NoticesWindow : public QDialog
{
    Q_OBJECT

public:
    explicit NoticesWindow(const QList<notices::Notice> &list, QWidget *parent = nullptr);

    // Shows the notices modally over parent.
    static void present(QWidget *parent);

    QListWidget *Components;
    QPlainTextEdit *NoticeText;
    QPushButton *Close;

private:
    void showNotice(int row);

    QList<notices::Notice> m_list;
};
