#pragma once
// The accounts of the tabs as a CSV file: the export text, and the import
// of the exports of the common password managers.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>

#include "AccountImport.h"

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

using CsvImport = ImportResult;

// The CSV export of any of the common password managers into the tabs (see
// AccountImport.h for where each row goes). A file that is not UTF-8 is read
// as code page 932 when every byte decodes. On a failure the tabs stay
// exactly as they were.
CsvImport importAccountsCsv(const QByteArray &csv, AccountTabs &tabs, int currentTab, const CodePageCodec &codec);
