#pragma once

#include "rows.h"
#include "stops.h"

#include "ownedwindow.h"

class ColumnRows;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class LinkLabel;
class SizedLabel;

// The journeys with one or two changes between two stops, one row per way to ride, in columns; the
// row selected shows each route's code and terminals below the list, a line a route, and a code
// opens the route's page. The list and the details keep their size and place as the current row
// moves. Not modal: it stands beside the main window, which hides and shows it with itself.
class TPeresadkiForm : public OwnedWindow
{
    Q_OBJECT

public:
    static constexpr int kMaxLegs = 3;

    // names: the stop names in table order; from and to are positions in it. With table (which
    // outlives the window) each route's line also links to all its stops.
    TPeresadkiForm(const peresadki::Rows &found, const QStringList &names, int from, int to, QWidget *owner,
                   const stops::Table *table = nullptr);

    // The window's title for a journey between two stops.
    static QString title(const QString &from, const QString &to);
    // What the window says above the rows: how many journeys in how many rows, or that there are none.
    static QString summary(const peresadki::Rows &found);
    // The line under the list while rows are left off it: how many journeys in how many rows.
    static QString moreText(const QList<peresadki::Row> &more);

    SizedLabel *Ends = nullptr;  // the two stops, from and to
    SizedLabel *Summary = nullptr;
    QListWidget *Journeys = nullptr;
    SizedLabel *More = nullptr;
    QPushButton *ShowAll = nullptr;  // "Показать все": the rows left off join the list
    QScrollArea *Details = nullptr;  // the legs of the row shown, in a place of fixed height
    // Each leg of the row shown: its routes a line each, scrolled when there are many.
    QScrollArea *Legs[kMaxLegs] = {};
    QList<LinkLabel *> Codes[kMaxLegs];
    QList<SizedLabel *> Terminals[kMaxLegs];
    QList<LinkLabel *> AllStops[kMaxLegs];  // "Все остановки (N)" of each route, with a table only
    SizedLabel *Changes[kMaxLegs - 1] = {};
    SizedLabel *Note = nullptr;
    QPushButton *CloseButton = nullptr;

signals:
    // The rider asked for every stop of route code.
    void routeStopsAsked(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createJourneyList();
    void addRows(const QList<peresadki::Row> &rows);
    void showAllRows();
    void createLegs();
    void sizeToContent();
    void createNoteAndClose();
    void showSelected();
    void showLeg(int leg, const QStringList &codes);
    int legHeight(int routes, int spacing) const;
    LinkLabel *routeStopsLink(const QString &code, QWidget *line);
    void chainTabOrder();
    void tellCurrentJourney();

    peresadki::Rows m_found;
    QList<peresadki::Row> m_listed;  // the rows of the list, in its order
    QStringList m_names;
    QString m_from, m_to;  // the stops' names
    ColumnRows *m_columns = nullptr;
    int m_lineHeight = 0;  // of a route's line below the list, from the first one shown
    const stops::Table *m_table = nullptr;
    QVBoxLayout *m_layout = nullptr;  // the window's column, top to bottom
};
