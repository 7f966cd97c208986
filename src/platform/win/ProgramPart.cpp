#include "ProgramPart.h"

#include <windows.h>

namespace Platform {

namespace {

std::wstring Wide(const std::string &utf8)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

// The folder of the running program, with its final backslash.
std::wstring ProgramFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

void *LoadProgramPart(const char *fileName, const char *fromProgramFolder, const char *symbol, std::string *errors)
{
    const std::wstring folder = ProgramFolder();
    if (folder.empty()) {
        *errors += "\n  the program's own folder is unknown (GetModuleFileNameW)";
        return nullptr;
    }
    for (const std::wstring &path : {folder + Wide(fileName), folder + Wide(fromProgramFolder) + L"\\" + Wide(fileName)}) {
        // Only that file: its own DLLs are looked for beside it, not in the current folder.
        HMODULE library = ::LoadLibraryExW(path.c_str(), nullptr,
                                           LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (!library) {
            *errors += "\n  " + std::string(fileName) + ": error " + std::to_string(::GetLastError());
            continue;
        }
        if (FARPROC entry = ::GetProcAddress(library, symbol)) return reinterpret_cast<void *>(entry);
        *errors += "\n  " + std::string(fileName) + ": no " + symbol;
    }
    return nullptr;
}

}  // namespace Platform
