"""Screenshots taken once the picture has settled."""

from . import poll
from . import x11


def settled(wid, timeout=10.0):
    """A screenshot of the window once two in a row agree byte for byte:
    nothing is still being drawn. The raw bytes are compared, since decoding
    every capture takes longer than a text cursor's blink."""
    last = [None]

    def agree():
        shot = x11.screenshot(wid)
        same = shot._pixels == last[0]
        last[0] = shot._pixels
        return shot if same else None
    return poll.until(agree, timeout, "the picture of window %#x to settle" % wid)


def shown_share(wid):
    """The share of a window's pixels that the screen shows as the window drew them: 1.0 when all
    of its picture has reached the screen, near 0 while the screen shows something else there."""
    own = x11.screenshot(wid)
    x, y = own.origin
    screen = x11.screen_pixels(x, y, own.width, own.height)
    mine, shown = own.region(x, y, own.width, own.height), screen.region(x, y, own.width, own.height)
    return sum(1 for a, b in zip(mine, shown) if a == b) / len(mine)
