// Holds a file open as another program would, for the fault runs: holdfile PATH SECONDS SHARING,
// SHARING "none" (nothing shared) or "rw" (reading and writing shared, not deletion). Prints
// "held" once the file is open; status 2 when it cannot be opened.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 4)
        return 2;
    const DWORD share = std::wcscmp(argv[3], L"rw") == 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    HANDLE h = ::CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 2;
    std::puts("held");
    std::fflush(stdout);
    ::Sleep(DWORD(std::wcstod(argv[2], nullptr) * 1000));
    ::CloseHandle(h);
    return 0;
}
