"""Bounded waits: every wait in the suite polls a condition with a deadline."""

import time

# Called between polls; the accessibility layer hooks its event pump here.
_between_polls = []


def on_idle(fn):
    _between_polls.append(fn)


def idle(seconds=0.0):
    """Lets pending events in for about the given time."""
    end = time.monotonic() + seconds
    while True:
        for fn in _between_polls:
            fn()
        if time.monotonic() >= end:
            return
        time.sleep(min(0.02, max(0.0, end - time.monotonic())))


class Timeout(AssertionError):
    pass


class Fatal(AssertionError):
    """Raised by a condition that can never come true any more: no more waiting."""


def until(condition, timeout, what, interval=0.05):
    """Returns condition()'s first truthy value; fails after timeout seconds.

    Exceptions from the condition count as "not yet"; the last one is
    reported if time runs out."""
    deadline = time.monotonic() + timeout
    last_error = None
    last_value = None
    while True:
        idle()
        try:
            value = condition()
            if value:
                return value
            last_value = value
        except Fatal:
            raise
        except Exception as error:  # noqa: BLE001 - any failure means "not yet"
            last_error = error
        if time.monotonic() >= deadline:
            detail = ""
            if last_error is not None:
                detail = " (last error: %r)" % (last_error,)
            elif last_value is not None:
                detail = " (last value: %r)" % (last_value,)
            raise Timeout("timed out after %.1f s waiting for %s%s" % (timeout, what, detail))
        time.sleep(interval)


def holds(condition, duration, what, interval=0.05):
    """Fails as soon as condition() turns false within duration seconds."""
    deadline = time.monotonic() + duration
    while True:
        idle()
        if not condition():
            raise AssertionError("%s stopped holding" % what)
        if time.monotonic() >= deadline:
            return
        time.sleep(interval)
