#include "workarea.h"

#include "workarea_p.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace workarea {

namespace {

const char kScaleVariable[] = "QT_SCALE_FACTOR";
// Below this the captions could no longer be read: better a window that overhangs.
constexpr qreal kSmallestScale = 0.5;

bool g_scaleSet = false;

// The start of one side of a frame along an axis: centred, then kept inside the area, its start
// winning where the frame is longer than the area.
int placeAlong(int start, int length, int frameLength)
{
    const int centred = start + (length - frameLength) / 2;
    return std::max(start, std::min(centred, start + length - frameLength));
}

}  // namespace

QPoint placeFrame(const QRect &available, const QSize &frameSize)
{
    return {placeAlong(available.left(), available.width(), frameSize.width()),
            placeAlong(available.top(), available.height(), frameSize.height())};
}

qreal fittingScale(const QSize &available, const QSize &client, const QMargins &frame, qreal scale)
{
    const qreal across = qreal(available.width() - frame.left() - frame.right()) / client.width();
    const qreal down = qreal(available.height() - frame.top() - frame.bottom()) / client.height();
    const qreal fits = std::min(across, down);
    if (fits >= scale)
        return scale;
    // Rounded down, so that rounding never takes the window past the area.
    return std::max(kSmallestScale, std::floor(fits * 64) / 64);
}

void fitBeforeStart(const QSize &client)
{
    if (qEnvironmentVariableIsSet(kScaleVariable))
        return;
    const std::optional<SystemScreen> screen = systemScreen();
    if (!screen || screen->scale <= 0)
        return;
    const qreal scale = fittingScale(screen->available.size(), client, screen->frame, screen->scale);
    if (scale >= screen->scale)
        return;
    qputenv(kScaleVariable, QByteArray::number(scale / screen->scale, 'g', 6));
    g_scaleSet = true;
}

void forgetStartScale()
{
    if (g_scaleSet)
        qunsetenv(kScaleVariable);
    g_scaleSet = false;
}

void place(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // The frame is known once the native window exists: on Windows at once, on X11 only once the
    // window manager has framed it, where the manager keeps it in the work area itself.
    window->winId();
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize frameSize = window->size().grownBy(frame);
    window->move(placeFrame(screen->availableGeometry(), frameSize));
}

}  // namespace workarea
