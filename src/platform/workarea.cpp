#include "workarea.h"

#include "workarea_p.h"

#include <QScreen>
#include <QVariant>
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

// The dynamic property of a control that keepInSight sets.
const char kInSightProperty[] = "zeltaInSight";

// The start of one side of a frame along an axis: centred, then kept inside the area, its start
// winning where the frame is longer than the area.
int placeAlong(int start, int length, int frameLength)
{
    const int centred = start + (length - frameLength) / 2;
    return std::max(start, std::min(centred, start + length - frameLength));
}

// A start along an axis that keeps a frame of frameLength inside the area where it can.
int within(int start, int length, int frameLength, int at)
{
    return std::max(start, std::min(at, start + length - frameLength));
}

qint64 covered(const QRect &frame, const QList<InSight> &inSight)
{
    qint64 cost = 0;
    for (const InSight &part : inSight) {
        const QRect over = frame.intersected(part.area);
        if (!over.isEmpty())
            cost += qint64(over.width()) * over.height() * part.weight;
    }
    return cost;
}

}  // namespace

QPoint placeFrame(const QRect &available, const QSize &frameSize)
{
    return {placeAlong(available.left(), available.width(), frameSize.width()),
            placeAlong(available.top(), available.height(), frameSize.height())};
}

QPoint placeBeside(const QRect &available, const QRect &owner, const QSize &frameSize, const QList<InSight> &inSight)
{
    const int w = frameSize.width(), h = frameSize.height();
    const auto x = [&](int at) { return within(available.left(), available.width(), w, at); };
    const auto y = [&](int at) { return within(available.top(), available.height(), h, at); };
    const QPoint right(owner.right() + 1, y(owner.top()));
    for (const QPoint beside :
         {right, QPoint(owner.left() - w, y(owner.top())), QPoint(x(owner.left()), owner.bottom() + 1),
          QPoint(x(owner.left()), owner.top() - h)}) {
        const QRect frame(beside, frameSize);
        if (available.contains(frame) && !frame.intersects(owner))
            return beside;
    }
    // No room beside: the places where an edge of the frame meets an edge of the area, of the owner
    // or of a part, are the only ones where covering less can start.
    QList<int> xs{x(available.left()), x(available.right() + 1), x(owner.left()), x(owner.right() + 1 - w),
                  x(right.x())};
    QList<int> ys{y(available.top()), y(available.bottom() + 1), y(owner.top()), y(owner.bottom() + 1 - h)};
    for (const InSight &part : inSight) {
        xs << x(part.area.left() - w) << x(part.area.right() + 1);
        ys << y(part.area.top() - h) << y(part.area.bottom() + 1);
    }
    QPoint best = right;
    qint64 bestCost = -1;
    qint64 bestDistance = 0;
    for (const int left : std::as_const(xs)) {
        for (const int top : std::as_const(ys)) {
            const QPoint at(left, top);
            const qint64 cost = covered(QRect(at, frameSize), inSight);
            const qint64 distance = qint64(at.x() - right.x()) * (at.x() - right.x())
                                    + qint64(at.y() - right.y()) * (at.y() - right.y());
            if (bestCost < 0 || cost < bestCost || (cost == bestCost && distance < bestDistance)) {
                best = at;
                bestCost = cost;
                bestDistance = distance;
            }
        }
    }
    return best;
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

void keepInSight(QWidget *control, int weight)
{
    control->setProperty(kInSightProperty, weight);
}

void placeBeside(QWidget *window, QWidget *owner)
{
    const QScreen *screen = owner->screen();
    if (!screen)
        return;
    QList<InSight> inSight;
    for (const QWidget *control : owner->findChildren<QWidget *>()) {
        const QVariant weight = control->property(kInSightProperty);
        if (weight.isValid() && control->isVisible())
            inSight.append({QRect(control->mapToGlobal(QPoint()), control->size()), weight.toInt()});
    }
    // The window manager frames the new window as it framed its owner; before it is shown on X11
    // the new one's frame is not known yet.
    const QRect ownerFrame = owner->frameGeometry();
    const QRect ownerClient(owner->mapToGlobal(QPoint()), owner->size());
    const QMargins frame(ownerClient.left() - ownerFrame.left(), ownerClient.top() - ownerFrame.top(),
                         ownerFrame.right() - ownerClient.right(), ownerFrame.bottom() - ownerClient.bottom());
    const QSize frameSize = window->size().grownBy(frame);
    window->move(placeBeside(screen->availableGeometry(), ownerFrame, frameSize, inSight));
}

}  // namespace workarea
