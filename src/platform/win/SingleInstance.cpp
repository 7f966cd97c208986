// One running instance per session: a named mutex tells a later start that
// the first runs; a message-only window of the first takes its request to
// come forward, and the later start lets it take the foreground.
#include "SingleInstance.h"

#include "PlatformMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <windows.h>

namespace Platform {
namespace {

// The program's fixed 13-character name: the mutex's and the message window class's.
constexpr wchar_t kInstanceName[] = L"VorPassMtx018";
static_assert(sizeof kInstanceName / sizeof kInstanceName[0] - 1 == 13);
constexpr UINT kRaiseMessage = WM_APP + 0x18;
constexpr LRESULT kRaised = 0x5650;  // the answer that says the message arrived

std::function<void(const QByteArray &)> &RaiseHandler()
{
    static std::function<void(const QByteArray &)> raise;
    return raise;
}

LRESULT CALLBACK instanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kRaiseMessage)
        return DefWindowProcW(window, message, wParam, lParam);
    // After the answer: the later start waits for it.
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { if (RaiseHandler()) RaiseHandler()({}); }, Qt::QueuedConnection);
    return kRaised;
}

// Asks the first instance to come forward. It may still be starting (mutex
// made, message window not yet), so give it a moment.
bool askFirstToComeForward()
{
    QDeadlineTimer deadline(1500);
    while (!deadline.hasExpired()) {
        if (HWND first = FindWindowExW(HWND_MESSAGE, nullptr, kInstanceName, nullptr)) {
            DWORD process = 0;
            // This start is the foreground program: it may hand that on.
            if (GetWindowThreadProcessId(first, &process)) AllowSetForegroundWindow(process);
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutW(first, kRaiseMessage, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)
                && answer == DWORD_PTR(kRaised))
                return true;
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace

InstanceStart becomeFirstInstance(QString *message)
{
    // Kept open until the process ends; Windows removes it then, even after a crash.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceName);
    if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS)
        return InstanceStart::First;  // no mutex at all: start as the only one, as designed
    CloseHandle(mutex);
    if (askFirstToComeForward())
        return InstanceStart::Other;
    if (message) *message = Messages::instanceNotAnswering();
    return InstanceStart::Blocked;
}

void listenForLaterStarts(std::function<void(const QByteArray &)> raise)
{
    RaiseHandler() = std::move(raise);
    static HWND window = nullptr;
    if (window) return;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = instanceWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kInstanceName;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return;
    window = CreateWindowExW(0, kInstanceName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                             nullptr);
}

}  // namespace Platform
