// The Windows shell opens addresses, documents and programs; its result
// numbers become the program's reasons.
#include "Backends.h"
#include "Launcher.h"
#include "Text.h"

#include <QDir>
#include <QUrl>

#include <shellapi.h>

namespace Platform {
namespace {

// One argument as the Microsoft C runtime reads a command line back:
// quoted when it holds a blank or a quote, backslashes doubled before a quote.
QString quoted(const QString &argument)
{
    // An empty argument is quoted too: as a bare word it would vanish from the joined line and
    // shift the later arguments.
    if (!argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t') && !argument.contains(u'"'))
        return argument;
    QString quoted = QStringLiteral("\"");
    // Backslashes are held back until the next character shows whether they stand before a quote.
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // One held backslash before a quote becomes three, then the quote: two read back as one,
        // the third escapes the quote. Before another character the count stays as it was.
        quoted += QString(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, u'\\');
    return quoted + u'"';
}

LaunchResult fromShellResult(INT_PTR result)
{
    using enum LaunchResult;
    // ShellExecuteW reports success as a value above 32; the number is no real handle.
    if (result > 32) return Started;
    switch (result) {
    case SE_ERR_FNF: return FileNotFound;
    case SE_ERR_PNF: return PathNotFound;
    case SE_ERR_ACCESSDENIED: return AccessDenied;
    case SE_ERR_OOM: return OutOfMemory;
    case ERROR_BAD_FORMAT: return NotAProgram;
    case SE_ERR_SHARE: return SharingViolation;
    case SE_ERR_ASSOCINCOMPLETE: return AssociationIncomplete;
    case SE_ERR_DDETIMEOUT: return HandlerTimedOut;
    case SE_ERR_DDEFAIL: return HandlerFailed;
    case SE_ERR_DDEBUSY: return HandlerBusy;
    case SE_ERR_NOASSOC: return NoAssociation;
    case SE_ERR_DLLNOTFOUND: return LibraryNotFound;
    default: return Failed;  // 0: out of memory or resources
    }
}

// withParameters keeps "no parameters" (null) apart from an empty parameter string.
LaunchResult shellOpen(const QString &file, const QString &parameters, bool withParameters)
{
    return fromShellResult(reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Win::wide(file), withParameters ? Win::wide(parameters) : nullptr, nullptr,
                      SW_SHOWNORMAL)));
}

class ShellLauncher final : public Launcher {
public:
    LaunchResult openDocument(const QString &target) override
    {
        if (target.isEmpty())
            return LaunchResult::FileNotFound;
        // The shell decodes a file address's escapes in the ANSI code page:
        // one made of UTF-8 ("%E3%83%9C…") names no file. By its path the
        // file opens, in a folder of any name; one with a "#" or "?" part
        // goes as it was written.
        if (target.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
            const QUrl url(target);
            if (url.isValid() && url.isLocalFile() && !url.hasFragment() && !url.hasQuery())
                return shellOpen(QDir::toNativeSeparators(url.toLocalFile()), {}, false);
        }
        return shellOpen(target, {}, false);
    }

    LaunchResult startProgram(const QString &program, const QStringList &arguments) override
    {
        if (program.isEmpty())
            return LaunchResult::FileNotFound;
        QStringList words;
        for (const QString &argument : arguments)
            words += quoted(argument);
        // The program goes to the shell as its own value, so it is not quoted; only the arguments
        // are.
        return shellOpen(program, words.join(u' '), true);
    }

    // The shell opens a document by its path, in a folder of any name. A
    // file address it decodes in the ANSI code page, and one with a part
    // ("#Set") it takes for a file of that name: the page opens at its start.
    QString pageText(const QString &path, const QString &) const override { return QDir::toNativeSeparators(path); }
};

}  // namespace

Launcher &Detail::systemLauncher()
{
    // Made at the first call and kept until the program exits, so the reference stays valid for
    // callers.
    static ShellLauncher real;
    return real;
}

}  // namespace Platform
