#include "TStringLX.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

static TStringLX::WriteErrorHandler &ErrorHandler()
{
    static TStringLX::WriteErrorHandler handler;
    return handler;
}

QByteArray TStringLX::Text() const
{
    QByteArray text;
    qsizetype size = 0;
    for (const QByteArray &line : Lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QByteArray &line : Lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

QList<QByteArray> TStringLX::SplitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < end && bytes[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A last line without a line break still counts; a break at the end adds nothing.
    if (start < end)
        lines.append(bytes.mid(start, end - start));
    return lines;
}

bool TStringLX::LoadFromFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    Lines = SplitLines(bytes);
    return true;
}

static void ReportWriteError(const QString &fileName)
{
    if (const auto &handler = ErrorHandler())
        handler(fileName);
}

bool TStringLX::SaveToFile(const QString &fileName) const
{
    const QByteArray text = Text();
    const bool existed = QFileInfo(fileName).isFile();

    // QSaveFile writes beside the old file and renames it over on commit, so a
    // failure at any point leaves the old file as it was. Qt 6.4 may report a
    // short write on a full disk as success, hence every check before commit.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        ReportWriteError(fileName);
        return false;
    }
    // An existing file keeps its permissions (QSaveFile copies them); a new
    // one holds passwords, so only its owner may read it.
    bool ok = existed || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ok = ok && file.write(text) == text.size();
    ok = ok && file.flush() && file.error() == QFileDevice::NoError;
    // commit() syncs too but ignores the result; a delayed allocation failure
    // shows up here.
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    ok = ok && ::_commit(file.handle()) == 0;  // FlushFileBuffers
#endif
    if (!ok) {
        file.cancelWriting();
        file.commit();  // discards the temporary file
        ReportWriteError(fileName);
        return false;
    }
    if (!file.commit()) {
        ReportWriteError(fileName);
        return false;
    }
    return true;
}

void TStringLX::SetWriteErrorHandler(WriteErrorHandler handler)
{
    ErrorHandler() = std::move(handler);
}

QString TStringLX::WriteErrorText(const QString &fileName)
{
    return QStringLiteral("以下のファイルが書き込めません！") + QStringLiteral("\r\r") + fileName;
}
