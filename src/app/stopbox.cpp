#include "stopbox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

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
}

void StopBox::setSelectedIndex(int i)
{
    m_selected = (i >= 0 && i < count()) ? i : -1;
    const QSignalBlocker blocker(this);
    setCurrentIndex(m_selected);
}

bool StopBox::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == lineEdit() || watched == this) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_deleting = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
                     || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::DeleteStartOfWord)
                     || key->matches(QKeySequence::DeleteEndOfWord);
    }
    return QComboBox::eventFilter(watched, event);
}

void StopBox::userPicked(int index)
{
    m_selected = index;
    emit changed();
}

void StopBox::userEdited(const QString &text)
{
    const bool deleting = m_deleting;
    m_deleting = false;
    m_selected = deleting ? -1 : firstMatch(text);
    if (m_selected >= 0) {
        const QString name = itemText(m_selected);
        {
            // Keeps the drop-down list on the same stop; raises nothing.
            const QSignalBlocker blocker(this);
            setCurrentIndex(m_selected);
        }
        // Show the stop's own spelling and highlight what the user did not type,
        // so the next key replaces it.
        lineEdit()->setText(name);
        lineEdit()->setSelection(int(name.size()), int(text.size()) - int(name.size()));
    }
    emit changed();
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
