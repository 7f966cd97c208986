#pragma once
// What each system backend (posix/, win/, null/) gives the shared code of the layer.
#include <QString>

namespace Platform {
class Launcher;
namespace Detail {

// The system's own way of opening documents and starting programs.
Launcher &systemLauncher();
// Whether the text starts with an address's scheme. Two letters or more:
// "C:\..." is a Windows drive, not an address.
bool isAddress(const QString &text);

// Whether the program runs from the folder it was installed into: then its
// files stay with the user even where it could write beside itself. Never
// on Windows, where a copy is portable wherever it lies.
bool isInstallFolder(const QString &folder);
// Whether new files can be made in the folder.
bool folderWritable(const QString &folder);
// Makes the user's data folder (and its parents) if missing, for the user alone.
void makeUserDataFolder(const QString &folder);

}  // namespace Detail
}  // namespace Platform
