#pragma once

#include <QWidget>

// Says a short text to assistive technology without moving the keyboard focus.
//
// Qt 6.4 has no announcement call. A screen reader passes over a label's change when the label
// has no focus, and Qt reports a change of the focused control's description without its text,
// which Orca 43 cannot read. What it does read out is a notification coming into view: this is
// one, a speck of the window that draws nothing and takes no input, shown anew with each text.
class Announcement : public QWidget
{
    Q_OBJECT

public:
    explicit Announcement(QWidget *parent);

    // Says text while the window has the keyboard focus; with no focus (the window not yet
    // shown, or inactive) no one is listening and nothing is said.
    void say(const QString &text);
    // Says the last text again the next time the window becomes active, after the focus is
    // told: what was said before anyone listened, at start, is heard once someone does.
    void repeatOnActivation();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_last;  // the last text asked for, said or not
};
