// Stand-ins for the Linux parts of the POSIX backend on a POSIX system
// without a folder of its own: the program's folder comes from how it was
// started; nothing else is known, nothing else is done.
#include "ProgramPart.h"
#include "posix/SystemParts.h"

namespace Platform::Detail {

std::string programFolder(const char *programArgument) { return folderFromProgramArgument(programArgument); }
// Scripts are still programs; binaries open through the desktop.
bool isNativeProgram(const QByteArray &) { return false; }
bool forbidProcessAccess() { return false; }

}  // namespace Platform::Detail
