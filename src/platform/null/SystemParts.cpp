// Stand-ins for the Linux parts of the POSIX backend on a POSIX system
// without a folder of its own: nothing is known, nothing is done.
#include "posix/SystemParts.h"

namespace Platform::Detail {

std::string programFolder() { return {}; }
// Scripts are still programs; binaries open through the desktop.
bool isNativeProgram(const QByteArray &) { return false; }
bool forbidProcessAccess() { return false; }

}  // namespace Platform::Detail
