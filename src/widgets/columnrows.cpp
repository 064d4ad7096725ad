/*
 * Sizes and draws a list view's rows as aligned columns. fit() measures each distinct part of each
 * column once, then picks the fewest lines per row (one, then two up to kMostLines) at which the
 * narrowed columns fit the room. If none fits, it falls back to each column's four-line width and
 * counts the lines the tallest wrapped part needs. paint() and sizeHint() only read the widths,
 * line count and row width the last fit() stored.
 */
#include "columnrows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListView>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

constexpr int kVerticalMargin = 2;
// Lines a row takes at most while the screen has room for its columns.
constexpr int kMostLines = 4;

// The width the text takes on one line, as it is drawn.
int oneLine(const QFontMetrics &fm, const QString &text)
{
    // A box of 1<<20 pixels keeps the text from wrapping or clipping, so the width is its full
    // single-line extent.
    return fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextSingleLine, text).width();
}

// Lines the text takes wrapped at width.
int linesOf(const QFontMetrics &fm, const QString &text, int width)
{
    const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, width), 1 << 20), Qt::TextWordWrap, text);
    // Rounds the wrapped height up to whole lines: a height of 35 at a spacing of 16 gives
    // (35+15)/16 = 3 lines; empty text still counts as one.
    return qMax(1, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
}

// The widest space-separated word, which cannot wrap, sets the floor a column is never narrowed
// below.
int longestWord(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        widest = qMax(widest, oneLine(fm, word));
    return widest;
}

}  // namespace

ColumnRows::ColumnRows(QListView *list) : QStyledItemDelegate(list), m_list(list) {}

int ColumnRows::margin() const
{
    // Added on both sides of a row, one pixel past the style's focus-frame margin.
    return m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
}

int ColumnRows::gap() const
{
    return m_list->fontMetrics().horizontalAdvance(QStringLiteral("   "));
}

int ColumnRows::fit(const QList<QStringList> &rows, int width)
{
    const QFontMetrics fm = m_list->fontMetrics();
    // Each column's texts once, widest first, measured as they are drawn.
    QList<QList<std::pair<int, QString>>> parts;
    for (const QStringList &row : rows) {
        if (parts.size() < row.size())
            parts.resize(row.size());
        for (qsizetype c = 0; c < row.size(); ++c)
            parts[c].append({oneLine(fm, row.at(c)), row.at(c)});
    }
    const qsizetype columns = parts.size();
    QList<int> natural(columns, 0), least(columns, 0);
    for (qsizetype c = 0; c < columns; ++c) {
        // Sorting the (width, text) pairs in descending order puts equal pairs side by side for
        // std::unique and the widest first. This lets narrowest() stop at the first part that
        // already fits.
        std::sort(parts[c].begin(), parts[c].end(), std::greater<>());
        parts[c].erase(std::unique(parts[c].begin(), parts[c].end()), parts[c].end());
        natural[c] = parts[c].isEmpty() ? 0 : parts[c].first().first;
        for (const auto &[advance, text] : std::as_const(parts[c]))
            least[c] = qMax(least[c], longestWord(fm, text));
    }
    // Gaps lie only between columns: three columns take two gaps, and no columns take none.
    const int spaces = gap() * int(qMax<qsizetype>(0, columns - 1));
    const int room = width - 2 * margin() - spaces;
    const auto total = [](const QList<int> &w) { return std::accumulate(w.begin(), w.end(), 0); };
    // The narrowest width at which every text of column c takes at most lines lines.
    const auto narrowest = [&](qsizetype c, int lines) {
        // The first guess is the widest part split evenly over the lines, kept between the longest
        // word and the widest part. For example, widest 300, two lines and longest word 80 give
        // 150.
        int w = qMin(natural[c], qMax(least[c], (natural[c] + lines - 1) / lines));
        for (bool fits = false; !fits && w < natural[c];) {
            fits = true;
            for (const auto &[advance, text] : std::as_const(parts[c])) {
                if (advance <= w)
                    break;
                if (linesOf(fm, text, w) > lines) {
                    fits = false;
                    // Widens by 5%, and by at least 4 pixels, until every part takes at most lines
                    // lines or the column reaches its natural width.
                    w = qMin(natural[c], w + qMax(4, w / 20));
                    break;
                }
            }
        }
        return w;
    };
    // As few lines a row as the room allows: one when every column fits whole.
    m_widths = natural;
    m_lines = 1;
    bool fitted = total(natural) <= room;
    for (int lines = 2; !fitted && lines <= kMostLines; ++lines) {
        QList<int> w(columns);
        for (qsizetype c = 0; c < columns; ++c)
            w[c] = narrowest(c, lines);
        if (total(w) <= room) {
            m_widths = w;
            m_lines = lines;
            fitted = true;
        }
    }
    // At kMostLines the columns may still overflow the room; the rows then grow taller than four
    // lines instead of narrower.
    if (!fitted) {
        // No room even so: each column at its longest word at least, and the lines the texts need.
        for (qsizetype c = 0; c < columns; ++c)
            m_widths[c] = narrowest(c, kMostLines);
        for (qsizetype c = 0; c < columns; ++c) {
            for (const auto &[advance, text] : std::as_const(parts[c])) {
                if (advance > m_widths[c])
                    m_lines = qMax(m_lines, linesOf(fm, text, m_widths[c]));
            }
        }
    }
    m_rowWidth = total(m_widths) + 2 * margin() + spaces;
    return m_rowWidth;
}

void ColumnRows::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();  // the ground, the selection and the focus only: the parts are drawn below
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The same colour group the style used for the item's ground, so the text matches the
    // selection and the window state.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    const QStringList parts = index.data(kPartsRole).toStringList();
    int x = opt.rect.left() + margin();
    // Parts beyond the columns fit() sized are not drawn.
    for (qsizetype c = 0; c < parts.size() && c < m_widths.size(); ++c) {
        const QRect cell(x, opt.rect.top() + kVerticalMargin, m_widths.at(c), opt.rect.height() - 2 * kVerticalMargin);
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, parts.at(c));
        x += m_widths.at(c) + gap();
    }
    painter->restore();
}

QSize ColumnRows::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int one = QStyledItemDelegate::sizeHint(option, index).height();
    // A row is never shorter than the style's one-line height. Three lines at a spacing of 16 with
    // the margins give 52.
    const int wrapped = m_lines * option.fontMetrics.lineSpacing() + 2 * kVerticalMargin;
    return QSize(m_rowWidth, qMax(one, wrapped));
}
