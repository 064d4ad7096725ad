/*
 * Measures screenshots by the WCAG contrast formula. luminance feeds ratio. legibility and
 * markAround count pixel colours and rate them with ratio, with alpha always forced to full.
 */
#include "contrast.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace contrast {

double luminance(QRgb c)
{
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        // This is the sRGB transfer curve: a channel value at or under 0.04045 scales linearly,
        // and above that it follows the 2.4 power. 0 maps to 0 and 255 maps to 1.
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of a and b does not matter. White on black
    // gives (1 + 0.05) / (0 + 0.05) = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Legibility legibility(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    Legibility l;
    int most = 0;
    // On a tie, the colour the hash yields first becomes the ground.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            l.ground = it.key();
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double r = ratio(it.key(), l.ground); r > l.ratio) {
            l.ratio = r;
            l.text = it.key();
        }
    return l;
}

Mark markAround(const QImage &before, const QImage &after, const QRect &control, int width)
{
    // The band is the control grown by width on every side, clipped to the picture.
    const QRect outer = control.adjusted(-width, -width, width, width).intersected(after.rect());
    int band = 0, changed = 0;
    Mark m;
    // Starts at the highest possible ratio, so the first changed pixel lowers it.
    m.weakest = 21;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (control.contains(x, y))
                continue;
            ++band;
            const QRgb was = before.pixel(x, y) | 0xff000000u, now = after.pixel(x, y) | 0xff000000u;
            if (was == now)
                continue;
            ++changed;
            m.weakest = std::min(m.weakest, ratio(was, now));
        }
    }
    m.share = band ? double(changed) / band : 0;
    if (changed == 0)
        m.weakest = 1;
    return m;
}

}  // namespace contrast
