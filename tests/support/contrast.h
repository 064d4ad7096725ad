#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

namespace contrast {

// WCAG 2.x relative luminance of an sRGB colour, 0 to 1.
double luminance(QRgb c);
// WCAG 2.x contrast ratio of two opaque colours, 1 to 21.
double ratio(QRgb a, QRgb b);

struct Legibility {
    QRgb ground = 0;   // the commonest colour of the area: what lies behind the text
    QRgb text = 0;     // the colour of the area that stands out most from it
    double ratio = 1;  // their contrast
};

// Text covers a small part of its area; antialiasing leaves the strokes' cores at the text's own colour.
Legibility legibility(const QImage &image, const QRect &area);

// A focus mark as the screen shows it: what changed in the band of width around control between a
// picture without the focus there (before) and one with it (after).
struct Mark {
    double share = 0;    // of the band's pixels inside the picture, the share that changed
    double weakest = 1;  // the lowest contrast of a changed pixel against what it replaced
};
Mark markAround(const QImage &before, const QImage &after, const QRect &control, int width);

}  // namespace contrast
