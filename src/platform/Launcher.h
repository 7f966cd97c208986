#pragma once
// Opening through the desktop.
#include <QString>
#include <QStringList>

namespace Platform {

// Why a launch failed, in the program's terms; each backend maps its
// system's own answers onto these.
enum class LaunchResult {
    Started,
    FileNotFound,
    PathNotFound,
    AccessDenied,
    NotAProgram,            // the file is no program this system can run
    NoAssociation,          // no program opens this kind of document or address
    AssociationIncomplete,  // the program for this kind cannot be found
    OutOfMemory,
    SharingViolation,
    HandlerTimedOut,        // the program for this kind did not answer in time
    HandlerFailed,
    HandlerBusy,
    LibraryNotFound,
    Failed,                 // any other reason
};

// Opens a web address or document with the desktop's handler, or starts a
// program with an argument list (never through a shell).
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchResult openDocument(const QString &target) = 0;
    virtual LaunchResult startProgram(const QString &program, const QStringList &arguments) = 0;
    // What openDocument is given for a page shipped with the program (path,
    // the file's absolute path), at the part named (empty: its start): its
    // file address, unless the system opens documents by their path.
    virtual QString pageText(const QString &path, const QString &part) const;
};
Launcher &currentLauncher();
void setLauncherForTests(Launcher *launcher);  // nullptr restores the real one

}  // namespace Platform
