#include "LineFile.h"
#include "CoreMessages.h"

#include "FileSync.h"
#include "WriteTarget.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>
#include <QTemporaryFile>

#include <utility>

static LineFile::WriteErrorHandler &errorHandler()
{
    static LineFile::WriteErrorHandler handler;
    return handler;
}

QByteArray LineFile::text() const
{
    QByteArray text;
    qsizetype size = 0;
    for (const QByteArray &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QByteArray &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

QList<QByteArray> LineFile::splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    forEachLine(bytes, [&lines](const char *line, qsizetype size) { lines.append(QByteArray(line, size)); });
    return lines;
}

bool LineFile::readFileBytes(const QString &fileName, QByteArray *bytes, QString *error)
{
    const QString fullPath = QFileInfo(fileName).absoluteFilePath();
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = CoreMessages::fileUnreadable(fullPath, reason);
        return false;
    };
    const QString tooLarge = CoreMessages::fileTooLarge(int(MaxFileBytes >> 20));
    // A folder, a pipe (whose opening waits for a writer) or a device in the
    // file's place holds no accounts.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        return fail(CoreMessages::notAFile());
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.isSequential())
        return fail(CoreMessages::notAFile());
    if (file.size() > MaxFileBytes)
        return fail(tooLarge);
    // A file that grows while it is read (or tells no size) is still bounded.
    // Read in pieces of about its size, not in one buffer of the bound: each
    // freed buffer is wiped, and 16 MiB for a file of kilobytes was most of
    // the account view's start.
    QByteArray read;
    const qint64 piece = qBound<qint64>(4096, file.size() + 1, MaxFileBytes + 1);
    while (read.size() <= MaxFileBytes) {
        const QByteArray part = file.read(qMin<qint64>(piece, MaxFileBytes + 1 - read.size()));
        if (part.isEmpty())
            break;
        read += part;
    }
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (read.size() > MaxFileBytes)
        return fail(tooLarge);
    *bytes = std::move(read);
    return true;
}

bool LineFile::loadFromFile(const QString &fileName, QString *error)
{
    QByteArray bytes;
    if (!readFileBytes(fileName, &bytes, error))
        return false;
    lines = splitLines(bytes);
    return true;
}

void LineFile::reportWriteError(const QString &fileName)
{
    if (const auto &handler = errorHandler())
        handler(fileName);
}

namespace {

// The temporary file of a save: "<name>.saving-", the machine's name and the
// process id, each followed by "-", then six letters or digits. A name no one
// gives a file by hand; in a folder that a sync tool shares, it tells whose
// save it is. (Earlier saves left the six characters alone.)
constexpr char kTempInfix[] = ".saving-";

bool isAsciiAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

QString machineTag()
{
    QString host;
    for (const QChar c : QSysInfo::machineHostName())
        if (isAsciiAlnum(c.unicode())) host += c;
    return host.isEmpty() ? QStringLiteral("host") : host.left(32);
}

QString savingTag()
{
    return machineTag() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
}

// Whose a temporary file's name says it is: host empty for an earlier save's.
struct TemporaryName {
    bool valid = false;
    QString host;
    qint64 pid = 0;
};

TemporaryName parseTemporaryName(const QString &name, const QString &fileName)
{
    const QString prefix = fileName + QLatin1String(kTempInfix);
    TemporaryName parsed;
    if (!name.startsWith(prefix) || name.size() < prefix.size() + 6) return parsed;
    const QString rest = name.mid(prefix.size());
    for (qsizetype i = rest.size() - 6; i < rest.size(); ++i)
        if (!isAsciiAlnum(rest[i].unicode())) return parsed;
    if (rest.size() == 6) {
        parsed.valid = true;
        return parsed;
    }
    // host "-" pid "-" and the six
    if (rest.size() < 6 + 4 || rest[rest.size() - 7] != QLatin1Char('-')) return parsed;
    const QString owner = rest.left(rest.size() - 7);
    const qsizetype dash = owner.lastIndexOf(QLatin1Char('-'));
    if (dash <= 0 || dash > 32) return parsed;
    for (qsizetype i = 0; i < dash; ++i)
        if (!isAsciiAlnum(owner[i].unicode())) return parsed;
    bool ok = false;
    const QString pidText = owner.mid(dash + 1);
    for (const QChar c : pidText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return parsed;
    parsed.pid = pidText.toLongLong(&ok);
    if (!ok) return parsed;
    parsed.host = owner.left(dash);
    parsed.valid = true;
    return parsed;
}

// false and reason set (when given) on any failure.
bool writeAllBytes(QFile &file, const QByteArray &bytes, QString *reason = nullptr)
{
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        if (reason) *reason = file.errorString();
        return false;
    }
    return Platform::syncToDisk(file, reason);
}

// Where no file can be made beside it (a folder of someone else), the file is
// written in place: over its bytes, then cut to length. On any failure the
// old bytes are written back (they fit where they were).
bool writeInPlace(const QString &fileName, const QByteArray &text)
{
    QFile file(fileName);
    // Unbuffered: a failed write leaves nothing pending that would stop the way back.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (file.seek(0) && writeAllBytes(file, text) && file.resize(text.size()))
        return true;
    if (file.seek(0) && file.write(old) == old.size())
        file.resize(old.size());
    file.flush();
    return false;
}

// A new file beside the old one, flushed, then renamed over it: a failure at
// any point leaves the old file as it was.
enum class Replaced { Yes, Failed, NoTemporaryFile };
Replaced writeBesideAndReplace(const QString &target, bool keepAccess, const QByteArray &text, QString &reason)
{
    QString tempName;
    {
        QTemporaryFile temp(target + QLatin1String(kTempInfix) + savingTag() + QStringLiteral("XXXXXX"));
        temp.setAutoRemove(true);
        if (!temp.open()) {
            reason = temp.errorString();
            return Replaced::NoTemporaryFile;
        }
        // An existing file keeps its permissions where asked; otherwise the file
        // holds passwords, so only its owner may read it (the temporary file is
        // made that way).
        if (keepAccess && !temp.setPermissions(QFileInfo(target).permissions())) {
            reason = temp.errorString();
            return Replaced::Failed;
        }
        if (!writeAllBytes(temp, text, &reason))
            return Replaced::Failed;
        temp.setAutoRemove(false);
        tempName = temp.fileName();
    }  // QTemporaryFile::close() keeps the file open; Windows renames no open file.
    if (!Platform::moveIntoPlace(tempName, target, &reason)) {
        QFile::remove(tempName);
        return Replaced::Failed;
    }
    return Replaced::Yes;
}

}  // namespace

bool LineFile::saveToFile(const QString &fileName) const
{
    if (writeFileBytes(fileName, text()))
        return true;
    reportWriteError(fileName);
    return false;
}

bool LineFile::writeFileBytes(const QString &fileName, const QByteArray &text, Access access, QString *reason)
{
    // Through a symbolic link of this user's its target is written, and the
    // link stays.
    QString target;
    QString why;
    if (!Platform::resolveWriteTarget(fileName, &target, &why)) {
        if (reason) *reason = why;
        return false;
    }
    const bool existed = QFileInfo(target).isFile();
    const bool keepAccess = existed && access == Access::KeepAccess;

    Replaced replaced = writeBesideAndReplace(target, keepAccess, text, why);
    bool ok = replaced == Replaced::Yes;
    // In place the file keeps its permissions, so only where that is wanted.
    if (replaced == Replaced::NoTemporaryFile && keepAccess)
        ok = writeInPlace(target, text);
    if (!ok && reason)
        *reason = why;
    return ok;
}

// Plain comparison: a regular expression here would load and compile one at
// every start.
bool LineFile::isTemporaryFileName(const QString &name, const QString &fileName)
{
    return parseTemporaryName(name, fileName).valid;
}

void LineFile::removeStaleTemporaryFiles(const QString &fileName)
{
    QString targetName;
    if (!Platform::resolveWriteTarget(fileName, &targetName, nullptr))
        return;  // never written through, so nothing of ours lies there
    const QFileInfo target(targetName);
    const QDir folder = target.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const TemporaryName owner = parseTemporaryName(name, target.fileName());
        if (!owner.valid)
            continue;
        const QFileInfo entry(folder.filePath(name));
        // Only this machine's whose process is gone: another machine's save
        // may be in flight (its file synced here), and an earlier save's
        // names no machine. Any a day old is stale.
        const bool ours = owner.host == machineTag()
            && (owner.pid == QCoreApplication::applicationPid() || !Platform::processRunning(owner.pid));
        const bool old = entry.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600;
        if (!entry.isSymLink() && (ours || old))
            QFile::remove(entry.absoluteFilePath());
    }
}

LineFile::WriteErrorHandler LineFile::setWriteErrorHandler(WriteErrorHandler handler)
{
    return std::exchange(errorHandler(), std::move(handler));
}
