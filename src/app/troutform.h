#pragma once

#include "routestops.h"
#include "stopfinder.h"
#include "stops.h"

#include "ownedwindow.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class SizedLabel;

// Every stop one route calls at, one a row, in the stop table's order (the table knows no order
// along a route), with a field that narrows them and a box that chooses any route by its code.
// From a row the rider starts a search: "Отсюда" and "Сюда" hand the stop to the main window.
// It stands beside the main window.
class TRouteForm : public OwnedWindow
{
    Q_OBJECT

public:
    // table and names: the main window's stops, which outlive this window.
    TRouteForm(const stops::Table &table, const QStringList &names, const QString &code, QWidget *owner);

    // Rows of stops the list shows at once, whole; more scroll.
    static constexpr int kShownRows = 16;

    // The window's title for a route.
    static QString title(const QString &code);
    // "Все остановки (N)": the link that opens the window for a route of N stops.
    static QString linkText(int count);

    // Shows route code in place of the one shown; a code no stop has shows an empty list.
    void showRoute(const QString &code);
    QString route() const { return m_route.code; }
    // The stops the list shows now, as positions in the stop table.
    QList<int> shownStops() const;

    QComboBox *RouteBox = nullptr;
    SizedLabel *Terminals = nullptr;
    SizedLabel *Count = nullptr;
    QLineEdit *Filter = nullptr;
    QListWidget *Stops = nullptr;
    SizedLabel *NoStops = nullptr;  // «нет таких остановок», over the list that a filter left empty
    QPushButton *FromButton = nullptr;
    QPushButton *ToButton = nullptr;
    QPushButton *CloseButton = nullptr;

signals:
    // The rider chose stop (a position in the stop table) as the first stop, or as the second.
    void fromStop(int stop);
    void toStop(int stop);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createRouteBox();
    void createStopList();
    void createButtons();
    // A caption and the control it names, on a row of their own.
    void addCaptioned(const QString &caption, QWidget *control);
    void alignCaptions();
    void fitWholeRows();
    void routeTyped(const QString &text);
    void routeTextChanged(const QString &text);
    void narrow();
    void followCurrentRow();
    int currentStop() const;
    void choose(bool asFirst);

    const stops::Table &m_table;
    QStringList m_names;
    QStringList m_codes;
    QList<SizedLabel *> m_captions;
    QString m_typed;  // the route box's text as the rider typed it, without the completed part
    routeinfo::RouteStops m_route;
    std::unique_ptr<stopfinder::Finder> m_finder;  // over the shown route's stop names
};
