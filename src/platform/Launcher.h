#pragma once
// Opening through the shell.
#include <QString>
#include <QStringList>

namespace Platform {

// Opens a web address or document with the desktop's handler, or starts a
// program with an argument list (never through a shell). Windows shell
// result codes: above 32 success; 2 file not found, 3 path not found,
// 5 access denied, 31 no association.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual int openDocument(const QString &target) = 0;
    virtual int startProgram(const QString &program, const QStringList &arguments) = 0;
};
Launcher &currentLauncher();
void setLauncherForTests(Launcher *launcher);  // nullptr restores the real one

}  // namespace Platform
