#pragma once

#include <QProxyStyle>

// The desktop's style with borders that identify a control: a field's, a button's and a check
// box's outline drawn again in a colour at 3:1 at least against the ground around it (the stock
// outline is the ground's colour a little darker, 2:1 and less). What has the focus keeps the
// style's own highlighted outline.
class ControlStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ControlStyle();

    // The outline for controls on palette's window ground.
    static QColor borderColour(const QPalette &palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
