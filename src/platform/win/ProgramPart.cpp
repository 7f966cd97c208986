#include "ProgramPart.h"
#include "Text.h"

#include <cstdio>
#include <vector>

#include <windows.h>

namespace Platform {

namespace {

std::wstring wide(const std::string &utf8)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

// The folder of the running program, with its final backslash.
std::wstring programFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

void *loadProgramPart(const char *, const char *fileName, const char *fromProgramFolder, const char *symbol,
                      std::string *errors)
{
    const std::wstring folder = programFolder();
    if (folder.empty()) {
        *errors += "\n  the program's own folder is unknown (GetModuleFileNameW)";
        return nullptr;
    }
    std::vector<std::wstring> paths = {folder + wide(fileName)};
    if (*fromProgramFolder) paths.push_back(folder + wide(fromProgramFolder) + L"\\" + wide(fileName));
    for (const std::wstring &path : paths) {
        // Only that file: its own DLLs are looked for beside it, not in the current folder.
        HMODULE library = ::LoadLibraryExW(path.c_str(), nullptr,
                                           LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (!library) {
            *errors += "\n  " + std::string(fileName) + ": " + Win::errorText(::GetLastError()).toStdString();
            continue;
        }
        if (FARPROC entry = ::GetProcAddress(library, symbol)) return reinterpret_cast<void *>(entry);
        *errors += "\n  " + std::string(fileName) + ": no " + symbol;
    }
    return nullptr;
}

void reportStartFailure(const std::string &utf8Text)
{
    std::fprintf(stderr, "vorpass: %s\n", utf8Text.c_str());
    // A window program started from Explorer has no console: without the
    // box the start would end in silence.
    ::MessageBoxW(nullptr, wide(utf8Text).c_str(), L"VorPass Ver1.8", MB_OK | MB_ICONERROR);
}

}  // namespace Platform
