#pragma once

#include "accessibleevents.h"

#include <QString>

class Announcement;
class QLineEdit;

// What a stop box tells assistive technology beyond what its edit tells of itself: which of the
// edit's events are kept back or told anew, and what a key left that a screen reader would not read.
class StopBoxSpeech
{
public:
    explicit StopBoxSpeech(QLineEdit *edit) : m_edit(edit) {}

    // Keeps the edit's selection and caret from assistive technology, while its scope lives.
    accessibleevents::Filter quietSelection() const;
    // Retells the edit's replacement of a text heard selected whole, while its scope lives.
    accessibleevents::Filter retoldReplacement() const;

    // Follows the edit's selection: whether assistive technology last heard the whole text selected.
    void selectionChanged(bool heard);
    bool wholeHeard() const { return m_wholeHeard; }

    // After a key that changed the edit: tells its highlight and caret last, and says the text
    // when a screen reader would not read it itself (noStop: no stop matches it). Nothing is said
    // while the list of matches shows, whose current row is read instead.
    void tellKey(bool noStop, bool listShown);

private:
    QLineEdit *m_edit;
    Announcement *m_speech = nullptr;  // made at the first text to say, in the edit's window
    bool m_wholeHeard = false;
};
