#pragma once
// The system asks the program to end: log-off, shut-down, a signal.
#include <functional>

class QObject;

namespace Platform {

// From now on, a request of the system to end the program (POSIX: SIGTERM,
// SIGHUP, SIGINT; Windows: WM_QUERYENDSESSION) calls close on the event loop,
// once per request; context owns what is set up for it.
void closeOnTermination(QObject *context, std::function<void()> close);

}  // namespace Platform
