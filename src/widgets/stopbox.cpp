#include "stopbox.h"

#include "accessibleevents.h"
#include "fullnamehint.h"
#include "matchlist.h"
#include "stopboxspeech.h"
#include "stopfinder.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>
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
    m_speech = std::make_unique<StopBoxSpeech>(lineEdit());
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer keeps the typed letters' case and does not select; we complete ourselves.
    setCompleter(nullptr);
    // Keys reach the box itself (its edit's focus proxy), and the edit when sent to it directly.
    installEventFilter(this);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &StopBox::userPicked);
    connect(lineEdit(), &QLineEdit::textEdited, this, &StopBox::userEdited);
    connect(lineEdit(), &QLineEdit::textChanged, this, &StopBox::textArrived);
    // The edit tells assistive technology each change of its selection, but those the box keeps quiet.
    connect(lineEdit(), &QLineEdit::selectionChanged, this, [this] { m_speech->selectionChanged(!m_quietSelection); });
    m_shown = lineEdit()->text();
    m_listIndex = currentIndex();
    new FullNameHint(this);
    m_matchList = new MatchList(this);
    connect(m_matchList, &MatchList::taken, this, &StopBox::takeMatch);
}

StopBox::~StopBox() = default;

QString StopBox::noMatchText()
{
    return MatchList::noMatchText();
}

void StopBox::setSelectedIndex(int i)
{
    const int before = m_selected;
    m_selected = (i >= 0 && i < count()) ? i : -1;
    m_typed.clear();
    hideMatches();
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
    if ((watched == lineEdit() || watched == this) && event->type() == QEvent::KeyPress
        && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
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
// put the caret where it fell. The focus is told to assistive technology only after this,
// and a screen reader would read the selection first ("… selected", then the box's name and its
// text): that selection is not told, the focus reads the box's text once.
void StopBox::focusInEvent(QFocusEvent *event)
{
    const accessibleevents::Scope quiet(m_speech->quietSelection());
    const QScopedValueRollback quietHere(m_quietSelection, true);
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

// Handles the keys that type, and those of the open list of matches; true when handled.
bool StopBox::handleKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        hideMatches();  // the focus moves on; the list closes with nothing taken
    m_deleting = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->matches(QKeySequence::Cut)
                 || key->matches(QKeySequence::DeleteStartOfWord) || key->matches(QKeySequence::DeleteEndOfWord);
    if (m_matchList->handleKey(key))
        return true;
    if (typesText(key)) {
        type(key->text());
        return true;
    }
    return false;
}

void StopBox::focusOutEvent(QFocusEvent *event)
{
    // Also when the click opened the list (on the arrow): its release goes there, not to the edit.
    m_clickFocused = false;
    hideMatches();  // the list of matches goes with the focus
    QComboBox::focusOutEvent(event);
}

void StopBox::userPicked(int index)
{
    const bool moved = index != m_selected;
    m_selected = index;
    m_typed.clear();
    hideMatches();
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
    QString typed = riderText();
    typed.replace(from, to - from, letters);
    const int index = firstMatch(typed);
    const bool moved = index != m_selected;
    m_selected = index;
    m_typed = index >= 0 ? typed : QString();
    {
        const QScopedValueRollback guard(m_settingText, true);
        const QSignalBlocker blocker(this);
        std::optional<accessibleevents::Scope> retold;
        if (m_speech->wholeHeard())
            retold.emplace(m_speech->retoldReplacement());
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
    offerMatches(typed);
    if (moved)
        emit selectedIndexChanged();
    emit changed();
    tellKey(false);
}

// What a key left, told after the box's own changes (StopBoxSpeech::tellKey).
void StopBox::tellKey(bool deleting)
{
    const bool noStop = m_selected < 0 && !deleting && !lineEdit()->hasSelectedText();
    m_speech->tellKey(noStop, m_matchList->isShown());
}

// What the rider typed: the edit's text, with the rider's own letters in place of the name's
// while a completion is highlighted after them. Only a completed name takes its spelling.
QString StopBox::riderText() const
{
    const QLineEdit *edit = lineEdit();
    QString text = edit->text();
    if (!m_typed.isEmpty() && edit->hasSelectedText() && edit->selectionStart() == m_typed.size()
        && edit->selectionEnd() == text.size() && text.startsWith(m_typed, Qt::CaseInsensitive))
        text.replace(0, m_typed.size(), m_typed);
    return text;
}

void StopBox::userEdited(const QString &text)
{
    const bool deleting = std::exchange(m_deleting, false);
    select(deleting ? -1 : firstMatch(text), text);
    offerMatches(text);
    emit changed();
    tellKey(deleting);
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
    m_typed.clear();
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
    return typed.isEmpty() ? -1 : finder().completion(typed);
}

const stopfinder::Finder &StopBox::finder() const
{
    if (!m_finder) {
        QStringList names;
        names.reserve(count());
        for (int i = 0; i < count(); ++i)
            names.append(itemText(i));
        m_finder = std::make_unique<stopfinder::Finder>(names);
    }
    return *m_finder;
}

QString StopBox::guess() const
{
    const std::optional<int> stop = finder().bestGuess(lineEdit()->text());
    return stop ? itemText(*stop) : QString();
}

// Drops down the stops that match a text no name begins with; hides the list for any other.
void StopBox::offerMatches(const QString &typed)
{
    if (!finder().offersMatches(typed)) {
        hideMatches();
        return;
    }
    QStringList names;
    QList<int> stops;
    for (const stopfinder::Match &match : finder().find(typed, MatchList::kMostMatches)) {
        stops.append(match.stop);
        names.append(itemText(match.stop));
    }
    m_matchList->offer(names, stops);
}

void StopBox::hideMatches()
{
    m_matchList->hide();
}

// The rider takes a stop from the list: the box selects it and shows its name, as a pick does.
void StopBox::takeMatch(int index)
{
    const bool moved = index != m_selected;
    m_selected = index;
    m_typed.clear();
    {
        const QScopedValueRollback guard(m_settingText, true);
        const QSignalBlocker blocker(this);
        setCurrentIndex(index);
        m_listIndex = currentIndex();
        lineEdit()->setText(itemText(index));
    }
    m_shown = lineEdit()->text();
    if (moved)
        emit selectedIndexChanged();
    emit changed();
}
