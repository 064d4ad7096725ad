#pragma once

#include <QObject>

class QMenu;
class QPlainTextEdit;

// A read-only text made readable from the keyboard, as document viewers make theirs: a caret
// that the arrows, Home, End and Ctrl+Home/Ctrl+End move, so a screen reader reads line by line
// and the whole from the caret on; and menu, in place of the toolkit's edit menu, opened by a
// right click, the Menu key or Shift+F10 with its first item current, so it is heard at once.
// Owned by the text.
class ReadingText : public QObject
{
    Q_OBJECT

public:
    ReadingText(QPlainTextEdit *text, QMenu *menu);

    // Opens the menu at point of the text's viewport.
    void openMenu(const QPoint &point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tellFocus();

    QPlainTextEdit *m_text;
    QMenu *m_menu;
};
