"""What a person does with the window, step by step, and the shipped data
the scenarios compare the window with."""

from harness import a11y, poll, x11
from harness.a11y import Role, State

FIRST_STOP = "15 квартал (ТЦ Московский проспект)"
FIRST_STOP_CODES = ["16в", "36", "47", "49", "49б", "50а", "80", "85", "95", "9ка"]
SINGLE_MODE = "По одной остановке"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def host_of(address):
    """An address as the window writes it for a reader: without its scheme."""
    return address.split("://", 1)[1]


def forum_link(ctx):
    """The caption of the link to the forum's thread: the forum's host, a slash and what it is for."""
    return "Обсуждение программы на форуме %s/ - вопросы/предложения/ошибки" % host_of(ctx.forum)


def equal(actual, expected, what):
    if actual != expected:
        raise AssertionError("%s: expected %r, got %r" % (what, expected, actual))


# --- shipped data -------------------------------------------------------------

def stop_names(ctx):
    """Stop names of the shipped table, in its order: each line's first field."""
    with open(ctx.source("src", "stops", "stops.txt"), encoding="utf-8") as f:
        return [line.rstrip("\r\n").split("|", 1)[0] for line in f if line.rstrip("\r\n")]


def shipped_jokes(ctx):
    with open(ctx.source("src", "jokes", "jokes.txt"), encoding="utf-8") as f:
        text = f.read().replace("\r\n", "\n")
    jokes, lines = [], []
    for line in text.split("\n"):
        if line == "%":
            jokes.append("\n".join(lines).strip("\n"))
            lines = []
        else:
            lines.append(line)
    jokes.append("\n".join(lines).strip("\n"))
    return [j for j in jokes if j]


# --- the search controls ------------------------------------------------------

def type_into_box(p, which, typed):
    """Clicks into a stop box, selects its text and types over it."""
    p.click_acc(p.box_edit(which))
    x11.key("ctrl+a")
    x11.type_text(typed)


def choose_stop(p, which, typed, expected):
    """Types the start of a stop name and waits for the box to complete it."""
    type_into_box(p, which, typed)
    poll.until(lambda: p.box_text(which) == expected, 5.0,
               "stop box %d to complete %r to %r (shows %r)" % (which, typed, expected, p.box_text(which)))


def wait_box_text(p, which, expected, why):
    try:
        poll.until(lambda: p.box_text(which) == expected, 5.0, why)
    except poll.Timeout as error:
        raise AssertionError("%s; stop box %d shows %r" % (error, which, p.box_text(which))) from None


def press(p, caption):
    p.click(Role.PUSH_BUTTON, caption)


def find(p, codes, count):
    """Presses "Найти" and waits for the list and the count."""
    press(p, "Найти")
    p.wait_results(codes, count)


def set_single_mode(p, on):
    if p.checked(SINGLE_MODE) != on:
        p.click(Role.CHECK_BOX, SINGLE_MODE)
    poll.until(lambda: p.checked(SINGLE_MODE) == on, 5.0, "the mode check box to be %s" % on)


def click_result(p, code, nth=0):
    items = [i for i in p.result_items() if a11y.name(i) == code]
    check(len(items) > nth, "no entry %r in the result list %r" % (code, p.results()))
    p.click_acc(items[nth])


def wait_route_shown(p, code, description):
    try:
        poll.until(lambda: p.route_shown() == (code, description), 5.0,
                   "the result frame to show %r / %r" % (code, description))
    except poll.Timeout as error:
        raise AssertionError("%s; it shows %r" % (error, p.route_shown())) from None


def snapshot(p):
    """Everything the search part of the window shows."""
    return {
        "mode": p.checked(SINGLE_MODE),
        "box1": p.box_text(1),
        "box2": p.box_text(2),
        "box2 enabled": p.box_enabled(2),
        "results": p.results(),
        "count": p.count_text(),
        "route": p.route_shown(),
    }


# --- the window and the tray ------------------------------------------------

def is_hidden(p):
    """Hidden to the tray: unmapped, not a client of the window manager any
    more (so no taskbar entry) and not showing in the accessibility tree."""
    return (x11.map_state(p.window) == "IsUnMapped"
            and x11.wm_state(p.window) in ("Withdrawn", None)
            and not x11.in_client_list(p.window)
            and not a11y.has_state(a11y.fresh(p.frame), State.SHOWING))


def is_shown(p):
    return (x11.map_state(p.window) == "IsViewable"
            and x11.wm_state(p.window) == "Normal"
            and a11y.has_state(a11y.fresh(p.frame), State.SHOWING))


def wait_hidden(p, why):
    poll.until(lambda: is_hidden(p), 5.0, "the window to hide to the tray (%s)" % why)


def wait_shown(p, why):
    poll.until(lambda: is_shown(p), 5.0, "the window to show (%s)" % why)


def title_button(p, which):
    """Centre of the title bar's "minimize" or "close" button."""
    buttons = x11.title_buttons(p.window)
    return {"minimize": buttons[-2], "close": buttons[-1]}[which]


def minimize_by_title_bar(p):
    x11.click_at(*title_button(p, "minimize"))


def close_by_title_bar(p):
    x11.click_at(*title_button(p, "close"))


def wait_tray_icon(p, timeout=5.0):
    return poll.until(p.tray_icon, timeout, "the program's icon to sit in the tray")


def open_tray_menu(p):
    """Right-clicks the tray icon; returns the menu that opens."""
    icon = wait_tray_icon(p)
    x, y, w, h = x11.geometry(icon)
    mark = a11y.event_mark()
    x11.click_at(x + w // 2, y + h // 2, button=3)
    return a11y.wait_popup_menu(mark, with_item="Показать")


def menu_entries(menu):
    """(role, text) of each entry of a menu, in order."""
    return [(a11y.role(i), a11y.name(i)) for i in a11y.children(a11y.fresh(menu))]


def choose_in_menu(menu, text):
    items = [i for i in a11y.children(a11y.fresh(menu))
             if a11y.role(i) == Role.MENU_ITEM and a11y.name(i) == text]
    check(len(items) == 1, "menu has no single item %r: %r" % (text, menu_entries(menu)))
    x11.click_at(*a11y.centre(items[0]))
    poll.until(lambda: not a11y.has_state(a11y.fresh(menu), State.SHOWING), 5.0, "the menu to close")


def tray_command(p, text):
    choose_in_menu(open_tray_menu(p), text)


def close_message_box(p, box):
    ok = [b for b in a11y.find_all(a11y.fresh(box), Role.PUSH_BUTTON) if a11y.name(b) == "ОК"]
    check(len(ok) == 1, "message box has no OK button: %r" % p.dialog_buttons(box))
    # The box stands on its own, whether the main window shows or not.
    x11.click_at(*a11y.centre(a11y.fresh(ok[0])))
    poll.until(lambda: not any(d == box for d in p.dialogs()), 5.0, "the message box to close")


def options_lines(folder):
    return folder.read_options().splitlines()


def exit_and_read(p, how, timeout=10.0):
    """Ends the program by one of the user's ways; returns its exit code."""
    if how == "button":
        press(p, "Выход")
    elif how == "title bar":
        close_by_title_bar(p)
    elif how == "window manager":
        x11.run(["wmctrl", "-i", "-c", hex(p.window)])
    elif how == "tray":
        tray_command(p, "Выход")
    else:
        raise ValueError(how)
    return p.wait_exit(timeout)

