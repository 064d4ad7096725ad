#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QCompleter;
class QKeyEvent;
class QStandardItemModel;
class QWidget;

// The list of the stops that match a stop box's text, dropped down under the box: best first,
// the best one current, one row that cannot be taken when none matches. It is the box's own for
// assistive technology (a list named as the box, whose focus is the box's), and takes neither the
// keyboard nor the mouse: the box hands it the keys that move in it and take from it.
class MatchList : public QObject
{
    Q_OBJECT

public:
    explicit MatchList(QWidget *box);

    // The most stops the list offers.
    static constexpr int kMostMatches = 10;
    // The row the list shows when no stop matches.
    static QString noMatchText();

    // Shows names (of stops, in the order given) under the box, the first one current; an empty
    // list shows the row that says no stop matches.
    void offer(const QStringList &names, const QList<int> &stops);
    void hide();
    bool isShown() const;
    // A key typed into the box while the list shows: Return and Enter take the current stop,
    // Escape closes the list, Up and Down move in it. True when the key was the list's.
    bool handleKey(const QKeyEvent *key);

signals:
    // The rider took stop from the list (the list has closed).
    void taken(int stop);

private:
    void create();
    void take(int row);

    QWidget *m_box;
    QCompleter *m_completer = nullptr;  // made when the list first drops down
    QStandardItemModel *m_rows = nullptr;
    QList<int> m_stops;  // the stop of each row
};
