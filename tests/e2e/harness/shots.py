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
