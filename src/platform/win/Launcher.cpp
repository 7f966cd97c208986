// The Windows shell opens addresses, documents and programs; its result
// numbers are passed on as they are.
#include "Backends.h"
#include "Launcher.h"
#include "Text.h"

#include <shellapi.h>

namespace Platform {
namespace {

// One argument as the Microsoft C runtime reads a command line back:
// quoted when it holds a blank or a quote, backslashes doubled before a quote.
QString quoted(const QString &argument)
{
    if (!argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t') && !argument.contains(u'"'))
        return argument;
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted += QString(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, u'\\');
    return quoted + u'"';
}

int shellOpen(const QString &file, const QString &parameters, bool withParameters)
{
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Win::Wide(file), withParameters ? Win::Wide(parameters) : nullptr, nullptr,
                      SW_SHOWNORMAL));
    return int(result);
}

class ShellLauncher final : public Launcher {
public:
    int openDocument(const QString &target) override
    {
        if (target.isEmpty())
            return ERROR_FILE_NOT_FOUND;
        return shellOpen(target, {}, false);
    }

    int startProgram(const QString &program, const QStringList &arguments) override
    {
        if (program.isEmpty())
            return ERROR_FILE_NOT_FOUND;
        QStringList quoted;
        for (const QString &argument : arguments)
            quoted += quoted(argument);
        return shellOpen(program, quoted.join(u' '), true);
    }
};

}  // namespace

Launcher &Detail::systemLauncher()
{
    static ShellLauncher real;
    return real;
}

}  // namespace Platform
