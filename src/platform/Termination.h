#pragma once
// The system asks the program to end: log-off, shut-down, a signal.
#include <functional>

class QObject;

namespace Platform {

// From now on, a request of the system to end the program (POSIX: SIGTERM,
// SIGHUP, SIGINT) calls close on the event loop, once per request; context
// owns what is set up for it. A request the program may refuse (Windows:
// WM_QUERYENDSESSION) calls closeOrRefuse instead, which either closes and
// gives true, or changes nothing and gives false (the program waits for the
// user's answer in a box): the request is then refused.
void closeOnTermination(QObject *context, std::function<void()> close, std::function<bool()> closeOrRefuse);

}  // namespace Platform
