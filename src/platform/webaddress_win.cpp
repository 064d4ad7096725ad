#include "webaddress.h"

#include <qt_windows.h>
#include <shellapi.h>

void openWithSystemBrowser(const QString &address)
{
    // The shell's "open" verb starts the user's browser; ShellExecuteW returns at once.
    // The wide-character call keeps every letter of the address as it is.
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(address.utf16()), nullptr, nullptr,
                  SW_SHOWNORMAL);
}
