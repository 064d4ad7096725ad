"""Acting through the accessibility tree (AT-SPI) alone, as switch-access and
dictation tools do: no pointer and no keyboard events."""

from gi.repository import Atspi, GLib

from . import a11y


def interfaces(acc):
    """The AT-SPI interfaces an accessible offers ("Action", "EditableText", ...)."""
    try:
        return set(acc.get_interfaces())
    except GLib.Error:
        return set()


def _need(acc, iface):
    if iface not in interfaces(a11y.fresh(acc)):
        raise AssertionError("%s %r offers no %s interface (it offers %s)" % (
            a11y.role_name(acc), a11y.name(acc), iface, sorted(interfaces(acc))))


def set_text(acc, text):
    """Replaces the whole text of an editable text (EditableText.SetTextContents)."""
    _need(acc, "EditableText")
    if not Atspi.EditableText.set_text_contents(acc, text):
        raise AssertionError("%s %r refused the text %r" % (a11y.role_name(acc), a11y.name(acc), text))


def insert_text(acc, position, text):
    """Inserts text at a character position (EditableText.InsertText)."""
    _need(acc, "EditableText")
    if not Atspi.EditableText.insert_text(acc, position, text, len(text)):
        raise AssertionError("%s %r refused to insert %r" % (a11y.role_name(acc), a11y.name(acc), text))


def action_names(acc):
    _need(acc, "Action")
    return [Atspi.Action.get_action_name(acc, i) for i in range(Atspi.Action.get_n_actions(acc))]


def do_action(acc, name):
    """Performs the named action of an accessible ("Press", "Toggle", ...)."""
    names = action_names(acc)
    if name not in names:
        raise AssertionError("%s %r has no action %r (it has %r)" % (a11y.role_name(acc), a11y.name(acc), name, names))
    if not Atspi.Action.do_action(acc, names.index(name)):
        raise AssertionError("action %r of %s %r failed" % (name, a11y.role_name(acc), a11y.name(acc)))


def select_row(acc, index):
    """Selects the child at index of a list: through its Selection interface, or where
    the toolkit offers none (Qt before 6.5) through its Table's row selection."""
    offered = interfaces(a11y.fresh(acc))
    if "Selection" in offered:
        done = Atspi.Selection.select_child(acc, index)
    else:
        _need(acc, "Table")
        done = Atspi.Table.add_row_selection(acc, index)
    if not done:
        raise AssertionError("%s %r refused to select row %d" % (a11y.role_name(acc), a11y.name(acc), index))


def selected_rows(acc):
    """Indexes of the selected children of a list, by the same interface."""
    if "Selection" in interfaces(a11y.fresh(acc)):
        return [Atspi.Selection.get_selected_child(acc, i).get_index_in_parent()
                for i in range(Atspi.Selection.get_n_selected_children(acc))]
    _need(acc, "Table")
    return list(Atspi.Table.get_selected_rows(acc))
