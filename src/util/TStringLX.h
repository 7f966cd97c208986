#pragma once
// A list of byte lines that loads with CR LF / LF / CR line ends (NUL ends the
// text) and saves safely: a new file beside the old one, then renamed over it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class TStringLX {
public:
    QList<QByteArray> Lines;

    // Every line followed by CR LF.
    QByteArray Text() const;

    // Splits a file's bytes into lines by the file rules.
    static QList<QByteArray> SplitLines(const QByteArray &bytes);

    // false and an error text when the file cannot be opened or read.
    bool LoadFromFile(const QString &fileName, QString *error = nullptr);

    // Writes Text() whole; on any failure reports it through the write-error
    // handler and returns false. The old file stays as it was on failure.
    bool SaveToFile(const QString &fileName) const;

    // The write-error box: shown by the program, recorded by tests.
    using WriteErrorHandler = std::function<void(const QString &fileName)>;
    static void SetWriteErrorHandler(WriteErrorHandler handler);
    static QString WriteErrorText(const QString &fileName);
    static void ReportWriteError(const QString &fileName);
};
