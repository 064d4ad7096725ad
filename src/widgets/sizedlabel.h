#pragma once

#include <QLabel>
#include <QPointer>

// A label placed by hand that takes the size of its text on every change,
// so a longer text is never cut and a link's click area matches its text.
class SizedLabel : public QLabel
{
    Q_OBJECT
    // Read by the label's accessible reading, which knows labels by their properties only.
    Q_PROPERTY(QWidget *shownBy READ shownBy)

public:
    explicit SizedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);

    // The label shows what control has chosen: assistive technology is told so, and hears the
    // text with that control rather than as a text of the window of its own.
    void setShownBy(QWidget *control) { m_shownBy = control; }
    QWidget *shownBy() const { return m_shownBy; }

private:
    QPointer<QWidget> m_shownBy;
};
