"""The window on desktops unlike the plain one: a dark colour scheme, a screen scaled to 200 %."""

from collections import Counter

import pytest

from harness import a11y, poll, shots, x11
from harness.a11y import Role, State
from scenarios.common import SINGLE_MODE, check, equal, open_tray_menu

# Captions and counts of the first frame, as the accessibility tree names them (the version's label
# comes from the build).
CAPTIONS = ["22.07.2009", "Первая остановка", "Вторая остановка", "Маршрутов найдено:", "10",
            "Всего в базе:", "290"]
FRAMES = ["Результат", "Статистика", "Анекдот"]


def luminance(rgb):
    """WCAG 2.x relative luminance of an sRGB colour."""
    def linear(c):
        v = c / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def legibility(shot, area):
    """(ground, text, ratio) of a screen area: its commonest colour, the colour that stands out
    most from it, and their contrast."""
    counts = Counter(shot.region(*area))
    ground = counts.most_common(1)[0][0]
    text = max(counts, key=lambda c: contrast(c, ground))
    return ground, text, contrast(text, ground)


def caption_area(acc, kind):
    """Where a control's caption lies on screen. A frame's title is on its top edge, right of its
    corner; a check box's is right of its box."""
    x, y, w, h = a11y.extents(a11y.fresh(acc))
    if kind == "frame":
        return x + 6, y, w - 12, 13
    if kind == "check box":
        return x + 20, y, w - 20, h
    return x, y, w, h


@pytest.mark.dark
@pytest.mark.xembed
def test_dark_scheme_keeps_window_legible(ctx):
    """On a dark colour scheme the window keeps its light ground and dark captions; menus go dark"""
    p = ctx.launch()
    pid = p.proc.pid
    apps = a11y.children(a11y.fresh(a11y.Atspi.get_desktop(0)))
    toolkits = sorted(app.get_toolkit_name() for app in apps if app.get_process_id() == pid)
    ctx.step("applications of the process in the accessibility tree: %s" % toolkits)
    equal(sorted(t.lower() for t in toolkits), ["gtk", "qt"], "toolkits of the process's applications")

    ctx.step("the tray menu follows the desktop's dark scheme")
    menu = open_tray_menu(p)
    shot = x11.screenshot()
    ground, _, _ = legibility(shot, a11y.extents(menu))
    check(luminance(ground) < 0.2, "the tray menu is not dark: its ground is %r" % (ground,))
    x11.key("Escape")
    poll.until(lambda: not a11y.has_state(a11y.fresh(menu), State.SHOWING), 5.0, "the menu to close")

    ctx.step("every caption stands out from what lies behind it by 4.5:1 at least")
    poll.idle(0.3)
    shot = x11.screenshot()
    found, bad = [], []
    captions = ["Версия " + ctx.version] + CAPTIONS
    for kind, names in (("label", captions), ("frame", FRAMES), ("check box", [SINGLE_MODE])):
        role = {"label": Role.LABEL, "frame": Role.PANEL, "check box": Role.CHECK_BOX}[kind]
        for name in names:
            ground, text, ratio = legibility(shot, caption_area(p.control(role, name), kind))
            line = "%s %r: %s on %s, %.2f:1" % (kind, name, text, ground, ratio)
            found.append(line)
            if ratio < 4.5 or luminance(ground) < 0.7:
                bad.append(line)
    for line in found:
        ctx.step(line)
    check(not bad, "captions not legible on their light ground:\n  " + "\n  ".join(bad))


# Controls of the window and their places (left, top, width, height) in its client area at 100 %.
PLACES = [
    (Role.PUSH_BUTTON, "Найти", (360, 160, 121, 37)),
    (Role.PUSH_BUTTON, "О программе", (304, 560, 83, 25)),
    (Role.PUSH_BUTTON, "Выход", (400, 560, 83, 25)),
    (Role.PANEL, "Результат", (152, 232, 329, 73)),
    (Role.PANEL, "Статистика", (152, 320, 329, 49)),
    (Role.PANEL, "Анекдот", (152, 384, 329, 105)),
]
SCALE = 2


def drawn_box(shot, area, margin):
    """Bounding box (left, top, right, bottom) of what is drawn on the white ground in an area
    grown by margin on every side."""
    x, y, w, h = area
    left, top, right, bottom = x - margin, y - margin, x + w + margin, y + h + margin
    xs, ys = [], []
    for yy in range(top, bottom):
        for xx in range(left, right):
            if min(shot.pixel(xx, yy)) < 235:
                xs.append(xx)
                ys.append(yy)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


@pytest.mark.scaled
def test_scaled_screen_doubles_window(ctx):
    """At 200 % on a 192-dpi screen the window is twice its size, every control at twice its place"""
    p = ctx.launch()
    x, y, w, h = x11.geometry(p.window)
    ctx.step("window at %d, %d: %d x %d device pixels" % (x, y, w, h))
    equal((w, h), (491 * SCALE, 593 * SCALE), "window size in device pixels")
    poll.idle(0.3)
    shot = x11.screenshot(p.window)
    fx, fy, _, _ = a11y.extents(a11y.fresh(p.frame))
    bad = []
    for role, name, (left, top, width, height) in PLACES:
        # The accessibility tree gives places in the window's own (unscaled) pixels.
        ax, ay, aw, ah = a11y.extents(p.control(role, name))
        logical = (ax - fx, ay - fy, aw, ah)
        # The screen shows the control at twice its place, drawn at twice its size.
        device = (x + left * SCALE, y + top * SCALE, width * SCALE, height * SCALE)
        box = drawn_box(shot, device, 6)
        want = (device[0], device[1], device[0] + device[2], device[1] + device[3])
        # A frame's title glyphs start a little below its top edge.
        slack = (2, 6 if role == Role.PANEL else 2, 2, 2)
        placed = box is not None and all(abs(a - b) <= s for a, b, s in zip(box, want, slack))
        ctx.step("%s %r: in the tree %s, drawn over %s, expected %s" % (
            role.value_nick, name, logical, box, want))
        if logical != (left, top, width, height) or not placed:
            bad.append("%s %r" % (role.value_nick, name))
    check(not bad, "controls out of their places: %s" % ", ".join(bad))


# --- the stop box's list of matches -------------------------------------------

MATCHED = "невского"  # no name begins with it; three names hold the word
WINDOW_HIGHLIGHT = (0x1d, 0x65, 0xa6)  # the window's highlight, as the result list's current row has it


def open_match_list(p):
    """Types MATCHED over the first box's stop (the box has the focus at start) and returns the
    X window of the list that drops down: a mapped override-redirect window of the program."""
    from scenarios.test_search import match_list_window
    x11.key("ctrl+a")
    x11.type_text(MATCHED)
    return poll.until(lambda: match_list_window(p), 5.0, "the list of matches to drop down")


def entry_areas(p):
    """Screen areas of the list's entries as the accessibility tree places them."""
    from scenarios.test_search import shown_match_list
    _, items = poll.until(lambda: shown_match_list(p), 5.0, "the list of matches in the accessibility tree")
    return [(a11y.name(i), a11y.extents(a11y.fresh(i))) for i in items]


@pytest.mark.dark
def test_dark_scheme_keeps_match_list_legible(ctx):
    """On a dark colour scheme the list of matches keeps the window's light ground and dark text; the current entry stands out"""
    p = ctx.launch()
    wid = open_match_list(p)
    poll.idle(0.3)
    shot = shots.settled(wid)
    bad = []
    for n, (name, area) in enumerate(entry_areas(p)):
        ground, text, ratio = legibility(shot, area)
        ctx.step("entry %r%s: %s on %s, %.2f:1" % (name, " (current)" if n == 0 else "", text, ground, ratio))
        if n == 0:
            # The current entry on the window's own highlight, white on blue as in the result list,
            # not the desktop's dark one.
            if max(abs(a - b) for a, b in zip(ground, WINDOW_HIGHLIGHT)) > 8 or ratio < 4.5:
                bad.append(name)
        elif ratio < 4.5 or luminance(ground) < 0.7:
            bad.append(name)
    check(not bad, "entries not legible: %r" % bad)


def sharpness(shot, area):
    """(edge, doubled) of the text in a screen area: the mean step in brightness between
    neighbouring pixels at the text's edges, and the share of 2 x 2 blocks with text that are one
    colour, as a picture drawn at 100 % and doubled has them."""
    x, y, w, h = area
    grey = [[sum(shot.pixel(xx, yy)) // 3 for xx in range(x, x + w)] for yy in range(y, y + h)]
    steps = [abs(row[i + 1] - row[i]) for row in grey for i in range(w - 1) if min(row[i], row[i + 1]) < 128]
    blocks = [[grey[j][i], grey[j][i + 1], grey[j + 1][i], grey[j + 1][i + 1]]
              for j in range(0, h - 1, 2) for i in range(0, w - 1, 2)]
    inked = [b for b in blocks if min(b) < 128]
    return (sum(steps) / len(steps) if steps else 0.0,
            sum(1 for b in inked if max(b) == min(b)) / len(inked) if inked else 1.0)


@pytest.mark.scaled
def test_scaled_screen_draws_match_list_sharp(ctx):
    """At 200 % the list of matches is twice the box's width, its text as sharp as the window's captions"""
    p = ctx.launch()
    wid = open_match_list(p)
    poll.idle(0.3)
    x, y, w, h = x11.geometry(wid)
    wx, wy, _, _ = x11.geometry(p.window)
    fx, fy, _, _ = a11y.extents(a11y.fresh(p.frame))
    bx, by, bw, bh = a11y.extents(a11y.fresh(p.box(1)))
    ctx.step("list %#x at %d, %d: %d x %d device pixels; the box %d wide" % (wid, x, y, w, h, bw))
    check(w >= bw * SCALE - 2, "the list is %d device pixels wide for a box of %d" % (w, bw))
    check(abs(y - (wy + (by - fy + bh) * SCALE)) <= 2 * SCALE, "the list is not under the box: at %d" % y)

    def device(area):
        ax, ay, aw, ah = area
        return wx + (ax - fx) * SCALE, wy + (ay - fy) * SCALE, aw * SCALE, ah * SCALE
    caption = sharpness(x11.screenshot(p.window), device(a11y.extents(p.control(Role.LABEL, "Первая остановка"))))
    ctx.step("the caption 'Первая остановка': edge %.0f, doubled %.2f" % caption)
    shot = shots.settled(wid)
    # The first entry is the current one, on the highlight: the second is on the list's own ground.
    name, area = entry_areas(p)[1]
    ex, ey, ew, eh = device(area)
    entry = sharpness(shot, (x + 2 * SCALE, ey, w - 4 * SCALE, eh))
    ctx.step("the entry %r: edge %.0f, doubled %.2f" % ((name,) + entry))
    check(entry[0] >= 0.8 * caption[0], "the entry's text is blurred: %r against the caption's %r" % (entry, caption))
    check(entry[1] <= caption[1] + 0.2, "the entry's text is drawn doubled: %r against the caption's %r" % (entry, caption))
