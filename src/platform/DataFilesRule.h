#pragma once
// The rule behind locateDataFiles, apart from the file system so that it
// can be tested with any combination (root can write almost anywhere).
#include <QString>

namespace Platform::Detail {

// "vorpass" -> "vorpass", "vorpass.bin" -> "vorpass", "VorPass.exe" ->
// "VorPass": the last extension of the file name goes, as the two files are
// named after the program.
QString programBaseName(const QString &executablePath);

// true: the files live beside the executable; false: in the user's data folder.
inline bool useFolderBesideProgram(bool folderWritable, bool iniExists, bool secExists)
{
    return folderWritable || iniExists || secExists;
}

// The user's data folder for the program (not created here): Linux
// $XDG_DATA_HOME/vorpass or ~/.local/share/vorpass, Windows %APPDATA%\VorPass.
QString userDataFolder();

}  // namespace Platform::Detail
