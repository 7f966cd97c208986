#pragma once
// What the POSIX backend needs beyond POSIX: linux/ gives it; on a system
// without a folder of its own, null/ stands in.
#include <QByteArray>
#include <string>

namespace Platform::Detail {

// The folder of the running program, with its final slash; empty when the
// system does not say. programArgument: see loadProgramPart.
std::string programFolder(const char *programArgument);
// Whether a file's first bytes mark a binary program of this system.
bool isNativeProgram(const QByteArray &head);
// Keeps the user's other processes out of this one's memory (no debugger,
// no reading of its memory through the file system); false when not done.
bool forbidProcessAccess();

}  // namespace Platform::Detail
