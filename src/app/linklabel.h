#pragma once

#include "sizedlabel.h"

#include <QColor>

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

signals:
    void clicked();
    void mouseMoved();
    void mouseLeft();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followText();

    QString m_shownDescription;
    QString m_emptyDescription;
};
