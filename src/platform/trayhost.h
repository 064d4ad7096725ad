#pragma once

#include "traykind.h"

#include <functional>
#include <memory>

// The host of one kind of tray, as a platform file follows it for the tray watch.
class TrayHost
{
public:
    // Called with each change of the host's owner: whether one is there now.
    using OwnerChanged = std::function<void(bool present)>;

    virtual ~TrayHost() = default;

    virtual TrayKind kind() const = 0;
    // Whether the host was there when the watch began.
    virtual bool presentAtStart() const = 0;
    // Whether the tray is there now; asks each time.
    virtual bool available() const = 0;
};

// The host of the tray Qt docks the icon into, or none when there is nothing to follow.
std::unique_ptr<TrayHost> findTrayHost(TrayHost::OwnerChanged ownerChanged);
