// The window part through Qt's library loader. Qt tells the program's
// folder only once an application object exists, which the starter does not
// make: without a system backend only the installed layout is known.
#include "ProgramPart.h"

#include <QLibrary>
#include <QString>

#include <cstdio>

namespace Platform {

void *loadProgramPart(const char *fileName, const char *fromProgramFolder, const char *symbol, std::string *errors)
{
#ifdef VORPASS_INSTALL_BINDIR
    if (*fromProgramFolder) {
        QLibrary library(QStringLiteral(VORPASS_INSTALL_BINDIR "/") + QString::fromUtf8(fromProgramFolder) + u'/'
                         + QString::fromUtf8(fileName));
        if (void *entry = reinterpret_cast<void *>(library.resolve(symbol))) return entry;
        *errors += "\n  " + library.errorString().toStdString();
        return nullptr;
    }
#else
    Q_UNUSED(fileName);
    Q_UNUSED(fromProgramFolder);
    Q_UNUSED(symbol);
#endif
    *errors += "\n  the program's own folder is unknown";
    return nullptr;
}

void reportStartFailure(const std::string &utf8Text) { std::fprintf(stderr, "vorpass: %s\n", utf8Text.c_str()); }

}  // namespace Platform
