#pragma once

#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

class QListView;

// Draws a list's rows in columns that line up from row to row: a row's parts (a list of texts
// under kPartsRole) each in its column, wrapping inside it when the columns had to be narrowed.
// The row's own text, which assistive technology reads, is left as it is.
class ColumnRows : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kPartsRole = Qt::UserRole + 1;

    explicit ColumnRows(QListView *list);

    // Sizes the columns for rows (each the parts of one row) in a row at most width wide: each
    // column as wide as its widest part when they all fit; otherwise the widest are narrowed first,
    // never below their longest word, and every row takes the lines its tallest part needs.
    // Returns the width a row takes.
    int fit(const QList<QStringList> &rows, int width);
    const QList<int> &widths() const { return m_widths; }
    // Lines of text each row has room for.
    int lines() const { return m_lines; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int margin() const;
    int gap() const;

    QListView *m_list;
    QList<int> m_widths;
    int m_lines = 1;
    int m_rowWidth = 0;
};
