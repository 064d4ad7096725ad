#include "controlstyle.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// Above the 3:1 asked for, so antialiased edges still reach it.
constexpr double kBorderContrast = 3.5;

double luminance(const QColor &c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor mixed(const QColor &from, const QColor &to, double share)
{
    const auto along = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(along(from.redF(), to.redF())), float(along(from.greenF(), to.greenF())),
                            float(along(from.blueF(), to.blueF())));
}

bool keyboardFocus(const QStyleOption *option)
{
    return option->state.testFlag(QStyle::State_HasFocus) && option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

// WCAG 2.x contrast ratio of two opaque colours, from 1 to 21.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

ControlStyle::ControlStyle() = default;

QColor ControlStyle::borderColour(const QPalette &palette)
{
    // From the ground toward the text, no further than the contrast needs: a grey on a light
    // ground, a light grey on a dark one.
    const QColor ground = palette.color(QPalette::Window);
    const QColor ink = palette.color(QPalette::WindowText);
    for (int step = 4; step <= 20; ++step) {
        const QColor c = mixed(ground, ink, step / 20.0);
        if (contrastRatio(c, ground) >= kBorderContrast)
            return c;
    }
    return ink;
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (!option->state.testFlag(State_Enabled))
        return;  // a control that cannot be used needs no border that calls for it
    // The shapes the toolkit's own style outlines them with, its half-pixel offsets included.
    QRectF outline;
    qreal radius = 0;
    switch (element) {
    case PE_FrameLineEdit:
        if (option->state.testFlag(State_HasFocus))
            return;
        outline = QRectF(option->rect.adjusted(0, 0, -1, -1)).translated(0.5, 0.5);
        radius = 2;
        break;
    case PE_PanelButtonCommand:
        if (keyboardFocus(option))
            return;
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            button && button->features.testFlag(QStyleOptionButton::DefaultButton))
            return;
        outline = QRectF(option->rect.adjusted(0, 1, -1, 0)).translated(0.5, -0.5);
        radius = 2;
        break;
    case PE_IndicatorCheckBox:
        if (keyboardFocus(option))
            return;
        outline = QRectF(option->rect.adjusted(0, 0, -1, -1)).translated(0.5, 0.5);
        break;
    default:
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(borderColour(option->palette));
    painter->setBrush(Qt::NoBrush);
    if (radius > 0)
        painter->drawRoundedRect(outline, radius, radius);
    else
        painter->drawRect(outline);
    painter->restore();
}
