// Opening a text through the desktop, with the program's own rule for
// "program.exe parameters", and the folder picker.
#include "Shell.h"

#include "CodePage.h"
#include "Dialogs.h"
#include "Launcher.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

// Texts are opened cut to 510 bytes, as the Windows program's 512-byte buffer held.
constexpr qsizetype kMaxOpenBytes = 510;

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

unsigned char asciiLower(unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b; }

// The next "." of its own (not the second byte of a double-byte character)
// at or after from; -1 when there is none.
qsizetype nextDot(const QByteArray &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '.')
            return i;
        i += isLeadByte(b) ? 2 : 1;
    }
    return -1;
}

Platform::LaunchResult sayIfFailed(Platform::LaunchResult result, const QString &caption)
{
    if (result != Platform::LaunchResult::Started)
        Dialogs::tell(nullptr, WindowMessages::cannotLaunch(launchErrorNumber(result)), caption,
                      Dialogs::BoxIcon::Error);
    return result;
}

}  // namespace

bool splitDocumentText(const QByteArray &text, QByteArray *file, QByteArray *params)
{
    static const char kExe[] = "exe ";
    for (qsizetype dot = nextDot(text, 0); dot >= 0; dot = nextDot(text, dot + 1)) {
        if (dot + 5 >= text.size())
            return false;  // too near the end for "exe " and one more byte
        bool match = true;
        for (int k = 0; k < 4 && match; ++k)
            match = asciiLower(static_cast<unsigned char>(text[dot + 1 + k])) == static_cast<unsigned char>(kExe[k]);
        if (match && static_cast<unsigned char>(text[dot + 5]) > 32) {
            if (file)
                *file = text.left(dot + 4);
            if (params)
                *params = text.mid(dot + 5);
            return true;
        }
    }
    return false;
}

int launchErrorNumber(Platform::LaunchResult result)
{
    using enum Platform::LaunchResult;
    switch (result) {
    case Started: break;
    case FileNotFound: return 2;
    case PathNotFound: return 3;
    case AccessDenied: return 5;
    case OutOfMemory: return 8;
    case NotAProgram: return 11;
    case SharingViolation: return 26;
    case AssociationIncomplete: return 27;
    case HandlerTimedOut: return 28;
    case HandlerFailed: return 29;
    case HandlerBusy: return 30;
    case NoAssociation: return 31;
    case LibraryNotFound: return 32;
    case Failed: break;
    }
    return 0;
}

Platform::LaunchResult openDocument(const QByteArray &text)
{
    // The designed buffer is a C string: it ends at a zero byte, if any.
    QByteArray cut = text.left(kMaxOpenBytes);
    if (const qsizetype zero = cut.indexOf('\0'); zero >= 0)
        cut.truncate(zero);

    Platform::Launcher &launcher = Platform::currentLauncher();
    QByteArray file, params;
    Platform::LaunchResult result;
    if (splitDocumentText(cut, &file, &params))
        result = launcher.startProgram(Platform::fromCodePage(file),
                                       QProcess::splitCommand(Platform::fromCodePage(params)));
    else
        result = launcher.openDocument(Platform::fromCodePage(cut));
    return sayIfFailed(result, Platform::fromCodePage(text));
}

bool browseForFolder(const QString &title, QString &folder)
{
    return Dialogs::pickFolder(nullptr, title, folder);
}

QString helpPagePath()
{
    // Beside the program (a build or portable/), else where it was installed.
    QString page;
    if (QCoreApplication::instance())
        page = QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html");
    if (page.isEmpty() || !QFileInfo::exists(page))
        page = QStringLiteral(VORPASS_INSTALL_HELPDIR "/index.html");
    return page;
}

Platform::LaunchResult openHelpPage(const QString &part)
{
    // Not through the code page and the program split of openDocument: the
    // folder may have any name, ".exe " in it too.
    Platform::Launcher &launcher = Platform::currentLauncher();
    const QString text = launcher.pageText(helpPagePath(), part);
    return sayIfFailed(launcher.openDocument(text), text);
}
