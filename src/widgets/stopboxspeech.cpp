#include "stopboxspeech.h"

#include "announcement.h"
#include "matchlist.h"

#include <QAccessible>
#include <QLineEdit>

// Keeps the edit's selection and caret from assistive technology, while its scope lives.
accessibleevents::Filter StopBoxSpeech::quietSelection() const
{
    const QObject *edit = m_edit;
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
accessibleevents::Filter StopBoxSpeech::retoldReplacement() const
{
    QObject *edit = m_edit;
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

void StopBoxSpeech::selectionChanged(bool heard)
{
    m_wholeHeard = heard && m_edit->hasSelectedText() && m_edit->selectedText() == m_edit->text();
}

// Orca 43 handles only the last event of each kind that an edit sends at once, in the order they
// came, and reads the edit as it is by then. The edit tells of its highlight and caret before its
// new text, so Orca would read the new highlight first, as a fragment ("аза (Матросова) selected",
// "Text unselected."), and then the text. Told again after the text (and after the other box has
// followed, whose events would keep these from being the last), they come last: Orca reads the
// completed name whole, as a completion, and finds the highlight already known. A text it does
// not read so (a name typed to its end, what a deleting key leaves, a text no stop begins with)
// is said by the box, unless the list of matches is open, whose current row Orca reads.
void StopBoxSpeech::tellKey(bool noStop, bool listShown)
{
    QLineEdit *edit = m_edit;
    QAccessibleTextSelectionEvent highlight(edit, edit->selectionStart(), edit->selectionEnd());
    highlight.setCursorPosition(edit->cursorPosition());
    QAccessible::updateAccessibility(&highlight);
    QAccessibleTextCursorEvent caret(edit, edit->cursorPosition());
    QAccessible::updateAccessibility(&caret);
    // Orca takes the letters before the first place the highlighted part appears for the typed
    // ones: «Бахметьев|а» it does not read as a completion, since «а» appears earlier.
    const bool readAsCompletion = edit->hasSelectedText()
                                  && edit->text().indexOf(edit->selectedText()) == edit->selectionStart();
    if (readAsCompletion || edit->text().isEmpty() || listShown)
        return;
    if (!m_speech)
        m_speech = new Announcement(edit->window());
    m_speech->say(noStop ? MatchList::noMatchText() + QStringLiteral(": ") + edit->text() : edit->text());
}
