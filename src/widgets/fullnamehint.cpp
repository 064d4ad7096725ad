/*
 * Keeps a combo box's whole name reachable while its edit cuts it off. An event filter on the box
 * runs the work on the box's first Show, and again on each later font change or resize. That work
 * widens the drop-down list and refreshes the tooltip and the accessible description. Edits to the
 * line edit's text refresh those two as well. The box's own description is saved once, at the
 * first Show, and followText does nothing before then, so a name is always put before that saved
 * text, never before a copy that already has a name.
 */
#include "fullnamehint.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// QLineEdit keeps this much between its frame and its text on either side.
constexpr int kEditTextMargin = 2;

}  // namespace

FullNameHint::FullNameHint(QComboBox *box) : QObject(box), m_box(box)
{
    box->installEventFilter(this);
    if (QLineEdit *edit = box->lineEdit())
        connect(edit, &QLineEdit::textChanged, this, &FullNameHint::followText);
}

bool FullNameHint::fits() const
{
    const QLineEdit *edit = m_box->lineEdit();
    if (!edit)
        return true;
    const QRect room = edit->contentsRect().marginsRemoved(edit->textMargins());
    // The room is the edit's contents less its text margins, less QLineEdit's own 2 px on each
    // side; 100 px of room leaves 96 px for the text.
    return edit->fontMetrics().horizontalAdvance(edit->text()) <= room.width() - 2 * kEditTextMargin;
}

bool FullNameHint::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // The box's own description is set by now; a name comes before it, never in its place.
        if (!m_described) {
            m_description = m_box->accessibleDescription();
            m_described = true;
        }
        widenList();
        followText();
        break;
    case QEvent::FontChange:
    case QEvent::Resize:
        // Before the first Show the box's own description is not yet saved, so earlier resizes and
        // font changes are ignored.
        if (m_described) {
            widenList();
            followText();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FullNameHint::widenList()
{
    QAbstractItemView *list = m_box->view();
    const int frame = 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list);
    const int bar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Longest row, both frame edges and a scroll bar: a 180 px row, 1 px frame and 16 px bar want
    // 198 px. That is capped at the screen's width, then raised to at least the box's.
    int wanted = list->sizeHintForColumn(0) + frame + bar;
    if (const QScreen *screen = m_box->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    list->setMinimumWidth(std::max(wanted, m_box->width()));
}

void FullNameHint::followText()
{
    if (!m_described)
        return;
    const QString name = m_box->lineEdit() ? m_box->lineEdit()->text() : m_box->currentText();
    const bool whole = fits();
    const QString tip = whole ? QString() : name;
    // Compared first, so a resize that changes nothing sets nothing again.
    if (m_box->toolTip() != tip)
        m_box->setToolTip(tip);
    // While "Central Market Square" is cut off and the saved description is "Start stop", this
    // reads "Central Market Square. Start stop".
    const QString description = whole                     ? m_description
                                : m_description.isEmpty() ? name
                                                          : name + QStringLiteral(". ") + m_description;
    if (m_box->accessibleDescription() != description)
        m_box->setAccessibleDescription(description);
}
