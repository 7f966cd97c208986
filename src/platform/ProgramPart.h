#pragma once
// The program's window part: a private library the starter loads only when
// its start is the first, so a second start loads no GUI library.
#include <string>

namespace Platform {

// The address of symbol in the library fileName, looked for beside the
// running program, then in fromProgramFolder (relative to it; the installed
// layout; empty where there is none). Never by a bare name, which would
// search the system's library path. nullptr when it cannot be loaded, with
// each attempt's reason in errors. programArgument is the program's argv[0]
// (nullptr once an application object exists): where the system cannot
// tell its own folder, the program is found through it.
void *loadProgramPart(const char *programArgument, const char *fileName, const char *fromProgramFolder,
                      const char *symbol, std::string *errors);

namespace Detail {
// The folder of the running program with its final slash, from the
// application object when there is one, else from argv[0] (a path, or a
// name searched in PATH as the shell did); empty when neither tells.
std::string folderFromProgramArgument(const char *programArgument);
}  // namespace Detail

// Tells the user why the program cannot start, before any window exists:
// on standard error, and where a window program has none to show (Windows),
// in a message box of the system's own.
void reportStartFailure(const std::string &utf8Text);

}  // namespace Platform
