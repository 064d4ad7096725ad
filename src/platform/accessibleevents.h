#pragma once

#include <functional>

class QAccessibleEvent;
class QWidget;

// The program's say in what reaches assistive technology: filters that see each event before the
// platform's bridge does, and may keep it back or tell it otherwise.
namespace accessibleevents {

// Takes the event (true: the platform never sees it) or leaves it to the next filter (false).
using Filter = std::function<bool(QAccessibleEvent *event)>;

// Tells assistive technology the event, past every filter (a filter telling a change its own way).
void tell(QAccessibleEvent *event);

// While it lives, every event passes filter first; of several, the newest sees it first. Scopes
// may end in any order. Keep one only around the code whose events it shapes, and never where a
// list's rows change: Qt applies a change of rows to the list's accessible cells as the event
// starts out, and again as a filter hands it on to the platform.
class Scope
{
public:
    explicit Scope(Filter filter);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    bool takes(QAccessibleEvent *event) const { return m_filter(event); }

private:
    Filter m_filter;
};

// Keeps the window from telling assistive technology again that it is active. Qt tells the window's
// state each time the keyboard moves between it and one of its menus or lists, and tells it as it
// was before the move; the desktop's bridge tells the real change from the window's activation.
// A screen reader otherwise announces the window anew as its menu opens, after the menu's item.
// Nothing where the platform's bridge reads those state events otherwise (accessibleevents_win.cpp).
void quietRepeatedActivation(QWidget &window);

}  // namespace accessibleevents
