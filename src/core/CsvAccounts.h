#pragma once
// The accounts of the three tabs as a CSV file: the export text, and the
// import, which puts each CSV row into the first empty row of its tab and
// refuses, row by row and with the reason, what an entry row cannot hold.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>

#include "AccountBook.h"

// The program's checked code page 932 converter, given by the caller: the
// core links no converter of its own.
struct TAnsiCodec {
    std::function<bool(const QString &, QByteArray *)> ToAnsi;  // false: the text cannot be held
    std::function<QString(const QByteArray &)> FromAnsi;        // bytes that do not decode give U+FFFD
};

struct TAccountTabs {
    AccountBook Book;
    std::array<QString, 3> Names;
};

// The header line, in the column names that password managers read.
extern const QStringList CsvColumns;  // Group, Title, Username, Password, URL, Notes

// ---- export
struct TCsvExport {
    QByteArray Text;
    int Rows = 0;
    // Tab (0..2) and row of entries whose bytes did not all decode; they are
    // written with U+FFFD in place of those bytes.
    QList<std::pair<int, int>> Damaged;
};
// Every filled entry of the three tabs, tab by tab in row order.
TCsvExport ExportAccountsCsv(const TAccountTabs &tabs, const TAnsiCodec &codec);

// ---- import
constexpr qsizetype MaxCsvFileBytes = 16 << 20;  // far above any list of logins
constexpr int MaxListedRefusals = 20;

enum class TCsvRefusal { BadQuotes, MissingFields, ControlChar, NotAnsi, TooLong, PasswordTooLong, TabFull };

struct TCsvRefusedRow {
    int Line = 0;
    TCsvRefusal Reason = TCsvRefusal::BadQuotes;
    QString Detail;  // the refused character, or the full tab's name
};

struct TCsvImport {
    enum Failure { None, NotUtf8, NoHeader };
    Failure Failed = None;
    int FailureLine = 0;                  // NotUtf8: the line of the first bad byte
    std::array<QList<int>, 3> AddedRows;  // grid rows filled, per tab, ascending
    int Refused = 0;
    QList<TCsvRefusedRow> Listed;         // the first MaxListedRefusals refused rows
    int NotesLeftOut = 0;                 // added rows whose notes had no place
    int Added() const { return int(AddedRows[0].size() + AddedRows[1].size() + AddedRows[2].size()); }
};

// Places the CSV rows into the tabs' lists. A row goes to the tab whose name
// equals its Group, else to currentTab, into the first row (up to the last
// saved row) that has no entry or only blank items; a filled row is never
// overwritten. On a failure the lists are left exactly as they were.
TCsvImport ImportAccountsCsv(const QByteArray &csv, TAccountTabs &tabs, int currentTab, const TAnsiCodec &codec);

// ---- messages (the window shows them; the file's path closes a failure)
QString CsvExportReport(const TCsvExport &result, const TAccountTabs &tabs, const QString &path);
QString CsvWriteErrorText(const QString &path, const QString &error);
QString CsvImportReport(const TCsvImport &result, const TAccountTabs &tabs);
QString CsvImportFailureText(const TCsvImport &result, const QString &path);
QString CsvReadErrorText(const QString &path, const QString &error);
QString CsvTooLargeText(const QString &path);
QString CsvRefusalText(const TCsvRefusedRow &row);
