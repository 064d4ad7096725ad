#pragma once

#include <functional>

class QAccessibleEvent;

// The program's say in what reaches assistive technology: filters that see each event before the
// platform's bridge does, and may keep it back or tell it otherwise.
namespace accessibleevents {

// Takes the event (true: the platform never sees it) or leaves it to the next filter (false).
using Filter = std::function<bool(QAccessibleEvent *event)>;

// Tells assistive technology the event, past every filter (a filter telling a change its own way).
void tell(QAccessibleEvent *event);

// While it lives, every event passes filter first; of several, the newest sees it first. Scopes
// may end in any order.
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

// Keeps windows from telling assistive technology again that they are active. Qt tells a window's
// state each time the keyboard moves between it and one of its own menus, and tells it as it was
// before the move; the bridge of the desktop tells the real change from the window's activation.
// A screen reader otherwise announces the window anew as its menu opens, after the menu's item.
// Installed once, for the whole program; nothing where the platform's bridge needs the state
// (accessibleevents_win.cpp).
void quietRepeatedActivation();

}  // namespace accessibleevents
