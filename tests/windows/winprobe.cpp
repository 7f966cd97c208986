// What Windows itself says, for the real-window test under Wine, where the X
// side may not show it:
//   winprobe foreground      prints the title of Windows' foreground window
//   winprobe window TITLE    shows a plain window with that title until closed
//   winprobe record FILE ARG...  appends its arguments to FILE, one UTF-8 line
//                            each, then "END": a document handler of the prefix
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Picks one of two modes from the command line and reports through the exit code: 0 when the mode
// ran, 1 when the window could not be made, 2 for bad usage. Titles are UTF-8 outside and UTF-16
// towards Windows, so each mode converts on its way.
std::string utf8(const wchar_t *text, int length)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

int printForeground()
{
    const HWND window = GetForegroundWindow();
    wchar_t title[512] = {};
    // With no foreground window, or one without a title, the length is 0 and an empty line is
    // printed, still with exit code 0.
    const int length = window ? GetWindowTextW(window, title, 512) : 0;
    std::printf("%s\n", utf8(title, length).c_str());
    return 0;
}

LRESULT CALLBACK plainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing the window ends here by default; the quit message makes GetMessageW return 0, which
    // ends the loop in showPlainWindow.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int showPlainWindow(const char *title)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = plainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"winprobe";
    if (!RegisterClassW(&windowClass)) return 1;
    wchar_t wide[256] = {};
    // The limit of 255 leaves the last zeroed element untouched, so the title stays terminated.
    MultiByteToWideChar(CP_UTF8, 0, title, -1, wide, 255);
    const HWND window = CreateWindowW(L"winprobe", wide, WS_OVERLAPPEDWINDOW, 700, 400, 360, 200, nullptr, nullptr,
                                      windowClass.hInstance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    // GetMessageW returns -1 on error, so testing for nonzero would keep looping.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// The arguments as Windows gave them (UTF-16), not the ANSI code page's.
int recordArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3) return 2;
    const HANDLE file = CreateFileW(arguments[2], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::string text;
    for (int i = 3; i < count; ++i) text += utf8(arguments[i], int(wcslen(arguments[i]))) + "\n";
    text += "END\n";
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "record") == 0) return recordArguments();
    if (argc == 2 && std::strcmp(argv[1], "foreground") == 0) return printForeground();
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) return showPlainWindow(argv[2]);
    std::fprintf(stderr, "usage: winprobe foreground | window TITLE | record FILE ARG...\n");
    return 2;
}
