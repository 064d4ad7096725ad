#pragma once

#include <QComboBox>

#include <memory>

class MatchList;
class StopBoxSpeech;

namespace stopfinder {
class Finder;
}

// An editable stop box with a selected position of its own.
//
// The program sets the position without raising changed(); the user's picking,
// typing and deleting raise it once per change. Typing completes to the first
// name (table order, case ignored) that begins with the typed text and selects
// that stop; no match and deleting leave no selected stop. Text that arrives by
// another way (an accessibility tool setting or inserting it) selects the stop
// as typing does, a full name selecting its own stop, so the box never shows one
// stop while another is selected. Taking the focus selects the whole text, so
// that typing replaces it. A text that begins no name drops down the list of the stops
// that match it (MatchList); what matches and what completes the finder alone decides. What
// it tells a screen reader beyond its edit's own events is StopBoxSpeech's.
class StopBox : public QComboBox
{
    Q_OBJECT

public:
    // Lists the rows of names, a model that other boxes may list too. It is set before the box
    // becomes editable, so the drop-down list is made for it once.
    StopBox(QAbstractItemModel *names, QWidget *parent = nullptr);
    ~StopBox() override;

    // The row the list of matches shows when no stop matches.
    static QString noMatchText();

    // Selected stop position, -1 when none.
    int selectedIndex() const { return m_selected; }
    // Selects position i (or none when i is out of range) without raising changed().
    void setSelectedIndex(int i);
    // For a text that matches no stop: the name it comes nearest to; empty when none is near.
    QString guess() const;

signals:
    void changed();
    // The selected position moved, by the user or the program.
    void selectedIndexChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void userPicked(int index);
    void type(const QString &letters);
    void userEdited(const QString &text);
    void textArrived();
    void select(int index, const QString &typed);
    int firstMatch(const QString &typed) const;
    void tellKey(bool deleting);
    bool handleKey(QKeyEvent *key);
    QString riderText() const;
    const stopfinder::Finder &finder() const;
    void offerMatches(const QString &typed);
    void hideMatches();
    void takeMatch(int index);

    int m_selected = -1;
    bool m_deleting = false;      // the pending edit comes from a deleting key
    bool m_settingText = false;   // the box itself is changing the edit's text
    QString m_shown;              // the text as the box last left it
    int m_listIndex = -1;         // the drop-down list's position as the box last left it
    bool m_clickFocused = false;  // the focus came with a click that is not yet released
    QPoint m_pressedAt;           // where that click pressed, in the edit
    QString m_typed;              // the rider's own letters of the completion the edit shows
    // Built when the rider first types, so the window starts without them.
    mutable std::unique_ptr<stopfinder::Finder> m_finder;
    MatchList *m_matchList = nullptr;
    std::unique_ptr<StopBoxSpeech> m_speech;  // what it tells a screen reader beyond the edit's own events
    bool m_quietSelection = false;            // the edit's selection changes unheard
};
