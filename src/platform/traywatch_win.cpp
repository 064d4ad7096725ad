#include "trayhost.h"

// Windows has one tray, the taskbar's notification area. When Explorer restarts it
// broadcasts "TaskbarCreated", on which Qt adds the icon again by itself; there is no
// host to follow, so the watch never reports one going.
std::unique_ptr<TrayHost> findTrayHost(TrayHost::OwnerChanged)
{
    return nullptr;
}
