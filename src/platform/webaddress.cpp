/*
 * Sends web addresses to a replaceable opener kept in a function-local static, falling back to the
 * system browser while none is set.
 */
#include "webaddress.h"

namespace {

std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> current;
    return current;
}

}  // namespace

void openWebAddress(const QString &address)
{
    if (opener()) {
        opener()(address);
        return;
    }
    openWithSystemBrowser(address);
}

void setWebAddressOpener(std::function<void(const QString &)> o)
{
    opener() = std::move(o);
}
