#include "stopbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <utility>

namespace {

// Whether after is before with one stretch of it removed, as deleting keys leave it.
bool isDeletion(const QString &before, const QString &after)
{
    if (after.size() >= before.size())
        return false;
    qsizetype common = 0;
    while (common < after.size() && after[common] == before[common])
        ++common;
    return before.endsWith(QStringView(after).mid(common));
}

// A key that types text into the edit, as opposed to one that edits, moves or commands.
bool typesText(const QKeyEvent *key)
{
    if (key->text().isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (const QChar c : key->text()) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

}  // namespace

StopBox::StopBox(QAbstractItemModel *names, QWidget *parent) : QComboBox(parent)
{
    setModel(names);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer keeps the typed letters' case and does not select; we complete ourselves.
    setCompleter(nullptr);
    // Keys reach the box itself (its edit's focus proxy), and the edit when sent to it directly.
    installEventFilter(this);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &StopBox::userPicked);
    connect(lineEdit(), &QLineEdit::textEdited, this, &StopBox::userEdited);
    connect(lineEdit(), &QLineEdit::textChanged, this, &StopBox::textArrived);
    m_shown = lineEdit()->text();
    m_listIndex = currentIndex();
}

void StopBox::setSelectedIndex(int i)
{
    const int before = m_selected;
    m_selected = (i >= 0 && i < count()) ? i : -1;
    {
        const QScopedValueRollback guard(m_settingText, true);
        const QSignalBlocker blocker(this);
        setCurrentIndex(m_selected);
        m_listIndex = currentIndex();
        m_shown = lineEdit()->text();
    }
    if (m_selected != before)
        emit selectedIndexChanged();
}

bool StopBox::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == lineEdit() || watched == this) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_deleting = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
                     || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::DeleteStartOfWord)
                     || key->matches(QKeySequence::DeleteEndOfWord);
        if (typesText(key)) {
            type(key->text());
            return true;
        }
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    if ((watched == lineEdit() || watched == this) && m_clickFocused
        && (press || event->type() == QEvent::MouseButtonRelease)) {
        // Press and release reach the same part, the edit or the box's frame.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (press) {
            m_pressedAt = at;
        } else {
            // A click selects the whole text, once the edit has handled the release (which may
            // deselect); a drag keeps what it selected.
            m_clickFocused = false;
            if ((at - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
                QMetaObject::invokeMethod(lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    }
    return QComboBox::eventFilter(watched, event);
}

// As the desktop's own boxes do, the whole text is selected on taking the focus, so
// the first key typed replaces it. A click is let to finish first: its press would
// put the caret where it fell.
void StopBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        m_clickFocused = true;
    else if (event->reason() != Qt::PopupFocusReason && lineEdit()->selectedText() != lineEdit()->text())
        lineEdit()->selectAll();  // (back from its own list or menu the box never left)
}

// The box the window starts in has its text selected before it takes the focus: selected on
// taking it, the change would reach a screen reader ahead of the focus, which then says the
// stop and "selected" before the box's name, and the stop again after it.
void StopBox::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    const QWidget *startFocus = window()->focusWidget();
    if ((startFocus == this || startFocus == lineEdit()) && !hasFocus())
        lineEdit()->selectAll();
}

void StopBox::focusOutEvent(QFocusEvent *event)
{
    // Also when the click opened the list (on the arrow): its release goes there, not to the edit.
    m_clickFocused = false;
    QComboBox::focusOutEvent(event);
}

void StopBox::userPicked(int index)
{
    const bool moved = index != m_selected;
    m_selected = index;
    m_listIndex = currentIndex();
    m_shown = lineEdit()->text();
    if (moved)
        emit selectedIndexChanged();
    emit changed();
}

// The edit would put the letter in and the completion would then replace its text again, each a
// change that assistive technology reads out as a fragment; so the box makes the typed and
// completed text in one change, as a stock box's completion does.
void StopBox::type(const QString &letters)
{
    QLineEdit *edit = lineEdit();
    const int from = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int to = edit->hasSelectedText() ? edit->selectionEnd() : from;
    QString typed = edit->text();
    typed.replace(from, to - from, letters);
    const int index = firstMatch(typed);
    const bool moved = index != m_selected;
    m_selected = index;
    {
        const QScopedValueRollback guard(m_settingText, true);
        const QSignalBlocker blocker(this);
        if (index >= 0 && index != currentIndex()) {
            setCurrentIndex(index);  // shows the stop's name: the one change
        } else {
            edit->setText(index >= 0 ? itemText(index) : typed);
        }
        m_listIndex = currentIndex();
        if (index >= 0)
            edit->setSelection(int(edit->text().size()), int(typed.size() - edit->text().size()));
        else
            edit->setCursorPosition(from + int(letters.size()));
    }
    m_shown = edit->text();
    if (moved)
        emit selectedIndexChanged();
    emit changed();
}

void StopBox::userEdited(const QString &text)
{
    const bool deleting = std::exchange(m_deleting, false);
    select(deleting ? -1 : firstMatch(text), text);
    emit changed();
}

// Every change of the edit's text passes here; only those that neither the box
// nor the user's editing made are left to handle.
void StopBox::textArrived()
{
    const QString text = lineEdit()->text();
    if (m_settingText || text == m_shown)
        return;  // the box's own change, or an edit that userEdited has handled
    if (currentIndex() != m_listIndex) {
        // The user stepped or picked in the list, which shows the stop's name first; activated follows.
        m_listIndex = currentIndex();
        return;
    }
    // Set from outside: a full name selects its own stop, a shortened text none
    // (as deleting keys leave it), anything else completes as typed.
    const QString before = std::exchange(m_shown, text);
    int index = findText(text, Qt::MatchFixedString);
    if (index < 0 && !isDeletion(before, text))
        index = firstMatch(text);
    select(index, text);
    emit changed();
}

// Selects the stop at index for the typed text: shows the stop's own spelling and
// highlights what was not typed, so the next key replaces it.
void StopBox::select(int index, const QString &typed)
{
    const bool moved = index != m_selected;
    m_selected = index;
    if (index >= 0) {
        const QScopedValueRollback guard(m_settingText, true);
        {
            // Keeps the drop-down list on the same stop; raises nothing.
            const QSignalBlocker blocker(this);
            setCurrentIndex(index);
            m_listIndex = index;
        }
        const QString name = itemText(index);
        lineEdit()->setText(name);
        lineEdit()->setSelection(int(name.size()), int(typed.size()) - int(name.size()));
    }
    m_shown = lineEdit()->text();
    if (moved)
        emit selectedIndexChanged();
}

int StopBox::firstMatch(const QString &typed) const
{
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}
