/*
 * Builds the licences dialog in code. The component list and the read-only text sit side by side,
 * stretched one to two, with a default Close button below. Choosing a row loads that notice's file
 * through showNotice. An empty list shows instead the folder from notices::place(). present()
 * builds the dialog from notices::shown() and runs it modally on the stack, so it is gone once
 * exec returns.
 */
#include "noticeswindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NoticesWindow::NoticesWindow(const QList<notices::Notice> &list, QWidget *parent) : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("NoticesWindow"));
    setWindowTitle(QStringLiteral("Лицензии"));
    // The main window's font, as its message boxes take it.
    setAttribute(Qt::WA_WindowPropagation);
    resize(640, 480);

    auto *componentsLabel = new QLabel(QStringLiteral("Компоненты:"), this);
    Components = new QListWidget(this);
    Components->setObjectName(QStringLiteral("Components"));
    Components->setAccessibleName(QStringLiteral("Компоненты"));
    componentsLabel->setBuddy(Components);
    // Rows follow m_list's order, so a row number indexes m_list directly in showNotice.
    for (const notices::Notice &notice : m_list)
        Components->addItem(notice.title);

    auto *textLabel = new QLabel(QStringLiteral("Текст лицензии:"), this);
    NoticeText = new QPlainTextEdit(this);
    NoticeText->setObjectName(QStringLiteral("NoticeText"));
    NoticeText->setAccessibleName(QStringLiteral("Текст лицензии"));
    NoticeText->setReadOnly(true);
    // Read-only, it still takes the keyboard: arrows and Page Down read it, Ctrl+C copies.
    NoticeText->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    NoticeText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    NoticeText->setTabChangesFocus(true);
    textLabel->setBuddy(NoticeText);

    Close = new QPushButton(QStringLiteral("Закрыть"), this);
    Close->setObjectName(QStringLiteral("Close"));
    Close->setDefault(true);
    connect(Close, &QPushButton::clicked, this, &QDialog::accept);

    auto *left = new QVBoxLayout;
    left->addWidget(componentsLabel);
    left->addWidget(Components);
    auto *right = new QVBoxLayout;
    right->addWidget(textLabel);
    right->addWidget(NoticeText);
    auto *panes = new QHBoxLayout;
    panes->addLayout(left, 1);
    panes->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panes);
    layout->addLayout(buttons);

    // Connected before the first row is set, so setCurrentRow(0) below already fills the text.
    connect(Components, &QListWidget::currentRowChanged, this, &NoticesWindow::showNotice);
    if (m_list.isEmpty()) {
        NoticeText->setPlainText(QStringLiteral("Тексты лицензий не найдены. Они должны быть здесь: ")
                                 + notices::place());
    } else {
        Components->setCurrentRow(0);
    }
    Components->setFocus(Qt::OtherFocusReason);
}

void NoticesWindow::showNotice(int row)
{
    // -1 comes when the list has no current row; the text is left as it is.
    if (row < 0 || row >= m_list.size())
        return;
    const QString text = notices::text(m_list.at(row));
    // text() returns empty both for a file it cannot open and for an empty file, and either shows
    // the path.
    NoticeText->setPlainText(text.isEmpty() ? QStringLiteral("Файл не прочитан: ") + m_list.at(row).path : text);
}

void NoticesWindow::present(QWidget *parent)
{
    NoticesWindow window(notices::shown(), parent);
    window.exec();
}
