#pragma once
// A list of byte lines that loads with CR LF / LF / CR line ends (NUL ends the
// text) and saves safely: a new file beside the old one, then renamed over it
// (in place where no file can be made beside it).
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class LineFile {
public:
    QList<QByteArray> lines;

    // Every line followed by CR LF.
    QByteArray text() const;

    // Splits a file's bytes into lines by the file rules.
    static QList<QByteArray> splitLines(const QByteArray &bytes);
    // The same lines, handed one at a time to line(const char *, qsizetype):
    // no list of them is made.
    template <typename F>
    static void forEachLine(const QByteArray &bytes, F &&line);

    // A real file is under 100 KB; a larger one than this is refused at start
    // rather than read into many times its size in memory.
    static constexpr qint64 MaxFileBytes = 16 << 20;

    // The file's bytes; false and an error text naming the file (its full
    // path) when it cannot be opened or read, is no regular file (or a link
    // to one), or is larger than MaxFileBytes.
    static bool readFileBytes(const QString &fileName, QByteArray *bytes, QString *error);

    // false and an error text (as readFileBytes) when the file cannot be read.
    bool loadFromFile(const QString &fileName, QString *error = nullptr);

    // Writes Text() whole; on any failure reports it through the write-error
    // handler and returns false. The old file stays as it was on failure.
    bool saveToFile(const QString &fileName) const;
    // The same safe write of any bytes, with no report: false on any failure.
    // KeepAccess keeps an existing file's permissions (new files are 0600);
    // OwnerOnly makes the file 0600 whatever it was, and never writes in place.
    enum class Access { KeepAccess, OwnerOnly };
    static bool writeFileBytes(const QString &fileName, const QByteArray &bytes, Access access = Access::KeepAccess,
                               QString *reason = nullptr);

    // A save cut short (the program killed between write and rename) leaves
    // its temporary file beside the file; these are removed at start.
    static void removeStaleTemporaryFiles(const QString &fileName);
    // Whether name is one of those temporary files' names: fileName,
    // ".saving-" and six ASCII letters or digits.
    static bool isTemporaryFileName(const QString &name, const QString &fileName);

    // The write-error box: shown by the program, recorded by tests.
    using WriteErrorHandler = std::function<void(const QString &fileName)>;
    // Returns the handler it replaces.
    static WriteErrorHandler setWriteErrorHandler(WriteErrorHandler handler);
    static void reportWriteError(const QString &fileName);
};

template <typename F>
void LineFile::forEachLine(const QByteArray &bytes, F &&line)
{
    const char *data = bytes.constData();
    qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            line(data + start, i - start);
            if (c == '\r' && i + 1 < end && data[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A last line without a line break still counts; a break at the end adds nothing.
    if (start < end)
        line(data + start, end - start);
}
