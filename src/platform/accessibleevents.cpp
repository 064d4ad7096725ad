#include "accessibleevents.h"

#include <QAccessible>

#include <algorithm>
#include <vector>

namespace accessibleevents {
namespace {

// Oldest first. Never destroyed: a scope may outlive the program's other statics.
std::vector<const Scope *> &scopes()
{
    static auto *all = new std::vector<const Scope *>;
    return *all;
}

QAccessible::UpdateHandler outerHandler = nullptr;  // what was installed before the first scope

void passToPlatform(QAccessibleEvent *event)
{
    if (outerHandler) {
        outerHandler(event);
        return;
    }
    // Qt hands events to the platform only while no handler is installed.
    const QAccessible::UpdateHandler ours = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(ours);
}

void dispatch(QAccessibleEvent *event)
{
    // A copy: a filter may end a scope or begin one.
    const std::vector<const Scope *> now = scopes();
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if ((*it)->takes(event))
            return;
    }
    passToPlatform(event);
}

}  // namespace

void tell(QAccessibleEvent *event)
{
    if (!QAccessible::isActive())
        return;
    passToPlatform(event);
}

Scope::Scope(Filter filter) : m_filter(std::move(filter))
{
    if (scopes().empty())
        outerHandler = QAccessible::installUpdateHandler(dispatch);
    scopes().push_back(this);
}

Scope::~Scope()
{
    scopes().erase(std::find(scopes().begin(), scopes().end(), this));
    if (scopes().empty()) {
        QAccessible::installUpdateHandler(outerHandler);
        outerHandler = nullptr;
    }
}

}  // namespace accessibleevents
