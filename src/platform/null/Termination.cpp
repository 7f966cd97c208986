// No system request to end reaches the program here; Qt's own session
// end (commitDataRequest) still closes the window.
#include "Termination.h"

namespace Platform {
void closeOnTermination(QObject *, std::function<void()>, std::function<bool()>) {}
}  // namespace Platform
