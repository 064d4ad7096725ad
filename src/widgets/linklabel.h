#pragma once

#include "sizedlabel.h"

#include <QColor>
#include <QElapsedTimer>

// An underlined label with a hand cursor that reports clicks and mouse hover.
// The colour is the caller's to set (setColor), so a link may or may not light up.
// While it shows text it takes the keyboard focus by Tab, shows a focus frame and
// opens on Enter or Space, as a click does; an empty link is passed over.
class LinkLabel : public SizedLabel
{
    Q_OBJECT

public:
    static inline const QColor kNormal{0, 0, 160};
    static inline const QColor kHover{255, 0, 0};

    explicit LinkLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    // What assistive technology says of the link while it shows text, and while it is empty.
    void setDescriptions(const QString &shown, const QString &empty);

    void setColor(const QColor &color);
    QColor color() const;

    // Assistive technology's press action: opens the link. A click and a press action on the same
    // link within kOneActivation of each other are one activation, as a screen reader's own
    // fallback for its click makes them.
    void pressAction();
    static constexpr int kOneActivation = 1000;  // ms

signals:
    void clicked();
    void mouseMoved();
    void mouseLeft();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followText();

    QString m_shownDescription;
    QString m_emptyDescription;
    // Of the text it shows now, with no key pressed on it since.
    QElapsedTimer m_lastClick;
    QElapsedTimer m_lastPressAction;
    bool m_doubleClick = false;  // the button went down for the second click of a double click
};
