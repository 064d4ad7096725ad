#pragma once

#include "linklabel.h"

// A link label that the Tab key reaches: Return, Enter and Space click it, and a focus frame
// shows where the keyboard is. Mouse clicks do not take the focus, as with a web page's link.
class FocusLinkLabel : public LinkLabel
{
    Q_OBJECT

public:
    explicit FocusLinkLabel(const QString &text = {}, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
