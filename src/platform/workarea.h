#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Keeping a fixed-size window inside the screen's work area: the screen less its taskbars and panels.
namespace workarea {

// Where the frame's top-left goes for a frame of frameSize in available: centred; where it does not
// fit, its top-left stays in the area, so the title bar and what lies nearest it stay in reach.
QPoint placeFrame(const QRect &available, const QSize &frameSize);

// The largest scale, at most scale, at which client (in the window's own pixels) with frame (the
// system's, in screen pixels) fits into available (screen pixels); scale itself where it fits.
qreal fittingScale(const QSize &available, const QSize &client, const QMargins &frame, qreal scale);

// Before the application exists: where the primary screen's work area cannot hold a window of client
// at the system's scale, has Qt draw at the largest scale that fits, unless the user chose a scale.
void fitBeforeStart(const QSize &client);
// Once the application exists: takes back what fitBeforeStart set, so that programs the window starts
// (the browser) do not inherit it.
void forgetStartScale();

// Places window, a top-level not yet shown, by placeFrame in its screen's work area.
void place(QWidget *window);

// A part of the owner that a window opened over it should leave in sight, and how much it matters.
struct InSight {
    QRect area;
    int weight;
};

// Where the frame's top-left goes for a frame of frameSize opened from the window whose frame is
// owner: right of it, else left, below, above, wherever the whole frame fits in available; where
// none does, the place in available that covers least of inSight (each part's covered area times its
// weight), nearest to the owner's right among equals.
QPoint placeBeside(const QRect &available, const QRect &owner, const QSize &frameSize, const QList<InSight> &inSight);

// Marks control of a window as a part that windows opened over it keep in sight, with weight.
void keepInSight(QWidget *control, int weight);
// Places window, a top-level not yet shown, by placeBeside in owner's work area, clear of the parts
// of owner marked by keepInSight; computed afresh at each call.
void placeBeside(QWidget *window, QWidget *owner);

}  // namespace workarea
