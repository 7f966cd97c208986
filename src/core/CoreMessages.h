#pragma once
// Every text the core gives the user, in one place: a file that cannot be
// read or written, a copy kept before a write, and what an import or a
// CSV export reports. The window shows them; a failure's text ends with the path.
#include <QString>

struct AccountTabs;
struct CsvExport;
struct ImportResult;
struct CsvRefusedRow;

namespace CoreMessages {

// ---- the program's own files
QString fileUnreadable(const QString &fileName, const QString &reason);
QString notAFile();  // the reason when something other than a regular file has the name
QString fileTooLarge(int megabytes);
QString fileUnwritable(const QString &fileName);
QString originalKept(const QString &fileName, const QString &copyName);

// ---- CSV import and export
QString csvExportReport(const CsvExport &result, const AccountTabs &tabs, const QString &path);
QString csvWriteErrorText(const QString &path, const QString &error);
QString csvImportReport(const ImportResult &result, const AccountTabs &tabs);
// What came in, where, and what was left out: of a CSV file by its lines,
// of a database by its entries.
QString importReport(const ImportResult &result, const AccountTabs &tabs, bool database);
QString csvImportFailureText(const ImportResult &result, const QString &path);
QString csvReadErrorText(const QString &path, const QString &error);
QString csvTooLargeText(const QString &path);
QString csvRefusalText(const CsvRefusedRow &row);

}  // namespace CoreMessages
