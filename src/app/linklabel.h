#pragma once

#include "sizedlabel.h"

#include <QColor>

// An underlined label with a hand cursor that reports clicks and mouse hover.
// The colour is the caller's to set (setColor), so a link may or may not light up.
class LinkLabel : public SizedLabel
{
    Q_OBJECT

public:
    static inline const QColor kNormal{0, 0, 160};
    static inline const QColor kHover{255, 0, 0};

    explicit LinkLabel(const QString &text = {}, QWidget *parent = nullptr);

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
};
