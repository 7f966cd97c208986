#pragma once
// The accounts of the tabs as a CSV file: the export text, and the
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
struct CodePageCodec {
    std::function<bool(const QString &, QByteArray *)> toCodePage;  // false: the text cannot be held
    std::function<QString(const QByteArray &)> fromCodePage;        // bytes that do not decode give U+FFFD
};

struct AccountTabs {
    AccountBook book;
    std::array<QString, AccountBook::TabCount> names;
};

// The header line, in the column names that password managers read.
extern const QStringList CsvColumns;  // Group, Title, Username, Password, URL, Notes

// ---- export
struct CsvExport {
    QByteArray text;
    int rows = 0;
    // Tab (from 0) and row of entries whose bytes did not all decode; they are
    // written with U+FFFD in place of those bytes.
    QList<std::pair<int, int>> damaged;
};
// Every filled entry of the tabs, tab by tab in row order.
CsvExport exportAccountsCsv(const AccountTabs &tabs, const CodePageCodec &codec);

// ---- import
constexpr qsizetype MaxCsvFileBytes = 16 << 20;  // far above any list of logins
constexpr int MaxListedRefusals = 20;

enum class CsvRefusal { BadQuotes, MissingFields, ControlChar, NotAnsi, TooLong, PasswordTooLong, TabFull };

struct CsvRefusedRow {
    int line = 0;
    CsvRefusal reason = CsvRefusal::BadQuotes;
    QString detail;  // the refused character, or the full tab's name
};

struct CsvImport {
    enum Failure { None, NotUtf8, NoHeader };
    Failure failure = None;
    int failureLine = 0;                  // NotUtf8: the line of the first bad byte
    std::array<QList<int>, AccountBook::TabCount> addedRows;  // grid rows filled, per tab, ascending
    int refused = 0;
    QList<CsvRefusedRow> listed;         // the first MaxListedRefusals refused rows
    int notesLeftOut = 0;                 // added rows whose notes had no place
    int added() const
    {
        qsizetype n = 0;
        for (const QList<int> &rows : addedRows) n += rows.size();
        return int(n);
    }
};

// Places the CSV rows into the tabs' lists. A row goes to the tab whose name
// equals its Group, else to currentTab, into the first row (up to the last
// saved row) that has no entry or only blank items; a filled row is never
// overwritten. On a failure the lists are left exactly as they were.
CsvImport importAccountsCsv(const QByteArray &csv, AccountTabs &tabs, int currentTab, const CodePageCodec &codec);
