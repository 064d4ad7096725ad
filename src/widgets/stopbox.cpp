#include "stopbox.h"

#include "accessibleevents.h"
#include "announcement.h"
#include "folding.h"
#include "fullnamehint.h"
#include "slips.h"
#include "stopfinder.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>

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

// Keeps the edit's selection and caret from assistive technology, while its scope lives.
accessibleevents::Filter quietSelection(const QObject *edit)
{
    return [edit](QAccessibleEvent *event) {
        return event->object() == edit
               && (event->type() == QAccessible::TextSelectionChanged || event->type() == QAccessible::TextCaretMoved);
    };
}

// Orca reads the removal of the text it last heard selected as "Selection deleted.", before the
// new text: typed over a text heard selected whole (Ctrl+A), a letter would be answered twice. While
// its scope lives, the edit's replacement of such a text is told so that no removal is of that whole
// text: the last letter first, then the rest with the new text (Orca, following the first,
// takes the new text as the box's own and learns its highlight); a text of one letter, the new
// text put after it before it goes. Orca may still say it if it heard that very letter selected.
accessibleevents::Filter retoldReplacement(QObject *edit)
{
    return [edit](QAccessibleEvent *event) {
        if (event->object() != edit || event->type() != QAccessible::TextUpdated)
            return false;
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        const QString removed = update->textRemoved();
        const QString inserted = update->textInserted();
        if (update->changePosition() != 0 || removed.isEmpty() || inserted.isEmpty())
            return false;
        const int last = int(removed.size()) - 1;
        if (last > 0) {
            QAccessibleTextRemoveEvent lastLetter(edit, last, removed.mid(last));
            accessibleevents::tell(&lastLetter);
            QAccessibleTextUpdateEvent rest(edit, 0, removed.left(last), inserted);
            accessibleevents::tell(&rest);
        } else {
            QAccessibleTextInsertEvent after(edit, 1, inserted);
            accessibleevents::tell(&after);
            QAccessibleTextRemoveEvent letter(edit, 0, removed);
            accessibleevents::tell(&letter);
        }
        return true;
    };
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
    // The edit tells assistive technology each change of its selection, but those the box keeps quiet.
    connect(lineEdit(), &QLineEdit::selectionChanged, this, [this] {
        m_wholeHeard = !m_quietSelection && lineEdit()->hasSelectedText()
                       && lineEdit()->selectedText() == lineEdit()->text();
    });
    m_shown = lineEdit()->text();
    m_listIndex = currentIndex();
    new FullNameHint(this);
}

StopBox::~StopBox() = default;

QString StopBox::noMatchText()
{
    return QStringLiteral("нет такой остановки");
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
    const accessibleevents::Scope quiet(quietSelection(lineEdit()));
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
    if (matchListKey(key))
        return true;
    if (typesText(key)) {
        type(key->text());
        return true;
    }
    return false;
}

bool StopBox::matchListKey(const QKeyEvent *key)
{
    if (!m_matchList || !m_matchList->popup()->isVisible())
        return false;
    QAbstractItemView *list = m_matchList->popup();
    const int row = list->currentIndex().row();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        takeMatch(row);  // the row that says no stop matches is not taken: the list stays
        return true;
    case Qt::Key_Escape:
        hideMatches();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_matchStops.isEmpty()) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            const int to = std::clamp(row < 0 ? 0 : row + step, 0, int(m_matchStops.size()) - 1);
            list->setCurrentIndex(list->model()->index(to, 0));
        }
        return true;
    default:
        return false;
    }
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
        if (m_wholeHeard)
            retold.emplace(retoldReplacement(edit));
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

// Orca 43 handles only the last event of each kind that an edit sends at once, in the order they
// came, and reads the edit as it is by then. The edit tells of its highlight and caret before its
// new text, so Orca would read the new highlight first, as a fragment ("аза (Матросова) selected",
// "Text unselected."), and then the text. Told again after the text (and after the other box has
// followed, whose events would keep these from being the last), they come last: Orca reads the
// completed name whole, as a completion, and finds the highlight already known. A text it does
// not read so (a name typed to its end, what a deleting key leaves, a text no stop begins with)
// is said by the box, unless the list of matches is open, whose current row Orca reads.
void StopBox::tellKey(bool deleting)
{
    QLineEdit *edit = lineEdit();
    QAccessibleTextSelectionEvent highlight(edit, edit->selectionStart(), edit->selectionEnd());
    highlight.setCursorPosition(edit->cursorPosition());
    QAccessible::updateAccessibility(&highlight);
    QAccessibleTextCursorEvent caret(edit, edit->cursorPosition());
    QAccessible::updateAccessibility(&caret);
    // Orca takes the letters before the first place the highlighted part appears for the typed
    // ones: «Бахметьев|а» it does not read as a completion, since «а» appears earlier.
    const bool readAsCompletion = edit->hasSelectedText()
                                  && edit->text().indexOf(edit->selectedText()) == edit->selectionStart();
    if (readAsCompletion || edit->text().isEmpty() || (m_matchList && m_matchList->popup()->isVisible()))
        return;
    if (!m_speech)
        m_speech = new Announcement(window());
    const bool noStop = m_selected < 0 && !deleting && !edit->hasSelectedText();
    m_speech->say(noStop ? noMatchText() + QStringLiteral(": ") + edit->text() : edit->text());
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
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    }
    return -1;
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
    // Past the longest text a slip is forgiven in, nothing is near enough to guess.
    const QString typed = lineEdit()->text();
    if (stopfinder::folding::folded(typed).isEmpty() || typed.size() > stopfinder::kMaxSlipText)
        return {};
    const std::optional<int> stop = finder().bestGuess(typed);
    return stop ? itemText(*stop) : QString();
}

// The list is the stock completer's popup, shown unfiltered: a list of list items whose focus is
// the box's, so assistive technology reads it as the box's own list and hears its current entry.
// It takes neither the keyboard nor the mouse, so the box goes on taking keys (its filter handles
// the list's) and a click elsewhere, on "Найти" say, does what it always did.
void StopBox::createMatchList()
{
    m_matches = new QStandardItemModel(this);
    m_matchList = new QCompleter(m_matches, this);
    m_matchList->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_matchList->setMaxVisibleItems(kMostMatches);
    m_matchList->setWrapAround(false);  // Up on the best match stays there, never on no entry
    m_matchList->setWidget(this);
    QAbstractItemView *list = m_matchList->popup();
    // A window of the box's window (so Wayland places it against that one), deleted by the completer.
    list->setParent(window(), Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    list->setAttribute(Qt::WA_ShowWithoutActivating);
    list->setObjectName(objectName() + QStringLiteral("Matches"));
    list->setAccessibleName(accessibleName());
    connect(m_matchList, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { takeMatch(index.row()); });
    // The completer would keep the box's focus-out from it while the list shows; the box needs it
    // (the edit stops its caret, the list closes).
    removeEventFilter(m_matchList);
}

// Drops down the stops that match a text no name begins with; hides the list for any other.
void StopBox::offerMatches(const QString &typed)
{
    if (stopfinder::folding::folded(typed).size() < 2 || finder().isNamePrefix(typed)) {
        hideMatches();
        return;
    }
    if (!m_matchList)
        createMatchList();
    const QList<stopfinder::Match> found = finder().find(typed, kMostMatches);
    m_matches->clear();
    m_matchStops.clear();
    for (const stopfinder::Match &match : found) {
        m_matchStops.append(match.stop);
        m_matches->appendRow(new QStandardItem(itemText(match.stop)));
    }
    if (found.isEmpty()) {
        auto *none = new QStandardItem(noMatchText());
        none->setFlags(Qt::NoItemFlags);
        // A message, not a choice that cannot be taken: in the list's own text colour, not greyed out.
        none->setForeground(window()->palette().color(QPalette::Active, QPalette::Text));
        QFont italic = font();
        italic.setItalic(true);
        none->setFont(italic);
        m_matches->appendRow(none);
    }
    QAbstractItemView *list = m_matchList->popup();
    list->setPalette(window()->palette());  // the window's own colours, under any scheme
    list->setFont(font());
    const int frame = 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list);
    QRect under = rect();
    under.setWidth(
        std::max(width(), list->sizeHintForColumn(0) + frame + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    m_matchList->complete(under);
    list->setCurrentIndex(found.isEmpty() ? QModelIndex() : list->model()->index(0, 0));
}

void StopBox::hideMatches()
{
    if (m_matchList)
        m_matchList->popup()->hide();
}

// The rider takes row of the list: the box selects its stop and shows its name, as a pick does.
void StopBox::takeMatch(int row)
{
    if (row < 0 || row >= m_matchStops.size())
        return;
    const int index = m_matchStops.at(row);
    hideMatches();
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
