// The window part through Qt's library loader, from the program's folder as
// Qt or its start tells it (ProgramFolder.cpp), then from the installed layout.
#include "ProgramPart.h"

#include <QLibrary>
#include <QString>

#include <cstdio>
#include <vector>

namespace Platform {

// Returns the symbol from the first candidate that loads and has it, or null when none does. Each
// failed attempt adds a line to errors, which must not be null and may hold text even after
// success.
void *loadProgramPart(const char *programArgument, const char *fileName, const char *fromProgramFolder,
                      const char *symbol, std::string *errors)
{
    std::vector<QString> paths;
    const std::string folder = Detail::folderFromProgramArgument(programArgument);
    if (folder.empty()) {
        *errors += "\n  the program's own folder is unknown";
    } else {
        // Joined without a separator, so folder must end in one: "/opt/x/" and "p.so" give
        // "/opt/x/p.so".
        paths.push_back(QString::fromStdString(folder + fileName));
        if (*fromProgramFolder) paths.push_back(QString::fromStdString(folder + fromProgramFolder + "/" + fileName));
    }
#ifdef VORPASS_INSTALL_BINDIR
    if (*fromProgramFolder)
        paths.push_back(QStringLiteral(VORPASS_INSTALL_BINDIR "/") + QString::fromUtf8(fromProgramFolder) + u'/'
                        + QString::fromUtf8(fileName));
#endif
    for (const QString &path : paths) {
        // The QLibrary object going out of scope does not unload the library, so the returned
        // entry stays valid.
        QLibrary library(path);
        if (void *entry = reinterpret_cast<void *>(library.resolve(symbol))) return entry;
        *errors += "\n  " + library.errorString().toStdString();
    }
    return nullptr;
}

// The text is an argument, not the format, so a percent sign in it prints as is.
void reportStartFailure(const std::string &utf8Text) { std::fprintf(stderr, "vorpass: %s\n", utf8Text.c_str()); }

}  // namespace Platform
