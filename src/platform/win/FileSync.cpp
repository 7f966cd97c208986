// The safe save's system steps with the Windows API.
#include "FileSync.h"

#include "Text.h"

#include <QFileDevice>

#include <io.h>
#include <windows.h>

#include <algorithm>

namespace Platform {

bool syncToDisk(QFileDevice &file, QString *reason)
{
    // Qt gives no handle of some open files (a QTemporaryFile's is -1), so
    // the file is opened once more by name: FlushFileBuffers writes out what
    // the system holds of the file, through whichever handle it came.
    HANDLE handle = file.handle() >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())) : INVALID_HANDLE_VALUE;
    HANDLE own = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_INVALID_HANDLE;
    if (handle == INVALID_HANDLE_VALUE && !file.fileName().isEmpty()) {
        own = CreateFileW(Win::wide(Win::nativePath(file.fileName())), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (own == INVALID_HANDLE_VALUE) error = GetLastError();
        handle = own;
    }
    bool ok = false;
    if (handle != INVALID_HANDLE_VALUE) {
        ok = FlushFileBuffers(handle);
        if (!ok) error = GetLastError();
    }
    if (own != INVALID_HANDLE_VALUE) CloseHandle(own);
    if (!ok && reason) *reason = Win::errorText(error);
    return ok;
}

void syncFolderOf(const QString &file)
{
    // Windows keeps a folder's entries with its files' metadata: flushing the
    // file (opened by name) writes its entry out too. There is no handle of a
    // folder to flush without backup rights.
    const HANDLE handle = CreateFileW(Win::wide(Win::nativePath(file)), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    FlushFileBuffers(handle);
    CloseHandle(handle);
}

namespace {

// Virus scanners, indexers and sync clients open files for a moment, and
// Windows refuses to replace a file open without FILE_SHARE_DELETE. So the
// replace is tried again for a short, bounded time before the save counts as
// failed.
constexpr ULONGLONG kRetryMilliseconds = 2000;
constexpr DWORD kLongestPause = 200;

// Whether another process has the file open without sharing its deletion:
// Windows then refuses the rename with "access denied" as well.
bool heldOpen(const QString &path)
{
    const HANDLE file = CreateFileW(Win::wide(path), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

// ERROR_SUCCESS or the error; *held when the target is open elsewhere.
DWORD replaceOnce(const QString &from, const QString &to, bool *held)
{
    // One rename on the same volume, through to the disk before it returns.
    if (MoveFileExW(Win::wide(from), Win::wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    *held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    if (error != ERROR_ACCESS_DENIED || GetFileAttributesW(Win::wide(to)) == INVALID_FILE_ATTRIBUTES)
        return error;
    // Held open, ReplaceFileW fails the same way (and under Wine leaves a
    // temporary file behind each time).
    if (heldOpen(to)) {
        *held = true;
        return error;
    }
    // A read-only or otherwise guarded old file: ReplaceFileW keeps its
    // attributes and access rights and swaps the contents; on failure it
    // leaves the old file in place.
    if (ReplaceFileW(Win::wide(to), Win::wide(from), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        // ReplaceFileW has no write-through of its own, unlike the move above.
        syncFolderOf(to);
        return ERROR_SUCCESS;
    }
    return GetLastError();
}

}  // namespace

bool moveIntoPlace(const QString &source, const QString &target, QString *reason)
{
    const QString from = Win::nativePath(source), to = Win::nativePath(target);
    const ULONGLONG start = GetTickCount64();
    DWORD pause = 10;
    for (;;) {
        bool held = false;
        const DWORD error = replaceOnce(from, to, &held);
        if (error == ERROR_SUCCESS)
            return true;
        const ULONGLONG spent = GetTickCount64() - start;
        if (!held || spent >= kRetryMilliseconds) {
            if (reason) *reason = Win::errorText(error);
            return false;
        }
        Sleep(DWORD(std::min<ULONGLONG>(pause, kRetryMilliseconds - spent)));
        pause = std::min(pause * 2, kLongestPause);
    }
}

bool processRunning(qint64 pid)
{
    if (pid <= 0 || pid > 0xFFFFFFFFll) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

}  // namespace Platform
