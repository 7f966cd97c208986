#pragma once
// Where the configuration (.ini) and account (.sec) files live.
#include <QString>

namespace Platform {

// Beside the executable, named after it; in the user's data folder (Linux:
// $XDG_DATA_HOME/vorpass/, Windows: %APPDATA%\VorPass\) when that folder
// cannot be written and holds neither file yet.
struct DataFiles {
    QString ini;
    QString sec;
};
DataFiles locateDataFiles(const QString &executablePath);

}  // namespace Platform
