// What a restart of the Windows shell does to a program's tray icon, for the end-to-end run under
// Wine, whose shell never announces itself:
//   shellrestart forget   - the notification area loses the icons of a window titled as Qt titles
//                           its tray-icon window, as a crashed Explorer loses every icon;
//   shellrestart announce - the new shell's broadcast, "TaskbarCreated", on which a program adds
//                           its icon again.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

int forget()
{
    const HWND owner = FindWindowW(nullptr, L"QTrayIconMessageWindow");
    if (!owner)
        return 2;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = 0;  // the one icon of the window
    return Shell_NotifyIconW(NIM_DELETE, &data) ? 0 : 1;
}

int announce()
{
    const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    DWORD_PTR result = 0;
    return message && SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc == 2 && std::wcscmp(argv[1], L"forget") == 0)
        return forget();
    if (argc == 2 && std::wcscmp(argv[1], L"announce") == 0)
        return announce();
    return 3;
}
