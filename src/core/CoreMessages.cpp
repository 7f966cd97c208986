#include "CoreMessages.h"

#include <QDir>

#include "CsvAccounts.h"
#include "SectionStore.h"
#include "Util.h"

namespace CoreMessages {

namespace {
// A path as the system writes it ("\\" on Windows).
QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }
}  // namespace

QString fileUnreadable(const QString &fileName, const QString &reason)
{
    return QStringLiteral("以下のファイルが読み込めません！") + QStringLiteral("\r\r") + nativePath(fileName)
        + QStringLiteral("\r\r") + reason;
}

QString notAFile() { return QStringLiteral("普通のファイルではありません（フォルダや特殊なファイルです）。"); }

QString fileTooLarge(int megabytes) { return QStringLiteral("%1 MB を超えるファイルは読み込みません。").arg(megabytes); }

QString fileUnwritable(const QString &fileName)
{
    return QStringLiteral("以下のファイルが書き込めません！") + QStringLiteral("\r\r") + nativePath(fileName);
}

QString originalKept(const QString &fileName, const QString &copyName)
{
    return QStringLiteral("以下のファイルには、このソフトでは保存できない内容が含まれています。\r"
                          "その内容が失われないよう、書き込む前に元のファイルを別の名前で保存しました。\r\r")
        + nativePath(fileName) + QStringLiteral("\r→ ") + nativePath(copyName);
}

QString csvRefusalText(const CsvRefusedRow &row)
{
    QString reason;
    switch (row.reason) {
    case CsvRefusal::BadQuotes: reason = U("引用符（\"）の使い方が正しくありません"); break;
    case CsvRefusal::MissingFields: reason = U("列が足りません"); break;
    case CsvRefusal::ControlChar: reason = U("改行や制御文字があります"); break;
    case CsvRefusal::NotAnsi: reason = U("「%1」はこのソフトでは使えない文字です（Shift-JISにない文字）").arg(row.detail); break;
    case CsvRefusal::TooLong: reason = U("項目が長すぎます（%1バイトまで）").arg(SectionStore::MaxValueBytes); break;
    case CsvRefusal::PasswordTooLong: reason = U("パスワードが%1バイトを超えています").arg(SectionStore::MaxScrambledBytes); break;
    case CsvRefusal::TabFull: reason = U("タブ「%1」に空いている行がありません（%2行まで）").arg(row.detail, QString::number(AccountBook::MaxSavedRow)); break;
    }
    return U("%1行目: %2").arg(QString::number(row.line), reason);
}

QString csvImportReport(const CsvImport &result, const AccountTabs &tabs)
{
    QString text;
    if (result.added() == 0 && result.refused == 0)
        return U("CSVファイルに追加できる行がありませんでした。");
    text = U("%1行を追加しました。").arg(result.added());
    QStringList perTab;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        if (!result.addedRows[t].isEmpty())
            perTab << U("「%1」に%2行").arg(tabs.names[t], QString::number(result.addedRows[t].size()));
    if (!perTab.isEmpty())
        text += U("（%1）").arg(perTab.join(U("、")));
    if (result.notesLeftOut > 0)
        text += U("\rNotes（メモ）の列は読み込みません（%1行にありました）。").arg(result.notesLeftOut);
    if (result.refused > 0) {
        text += U("\r\r次の%1行は追加しませんでした:").arg(result.refused);
        for (const CsvRefusedRow &row : result.listed)
            text += u'\r' + csvRefusalText(row);
        if (result.refused > result.listed.size())
            text += U("\rほか%1行").arg(result.refused - result.listed.size());
    }
    return text;
}

QString csvImportFailureText(const CsvImport &result, const QString &path)
{
    QString text;
    if (result.failure == CsvImport::NotUtf8)
        text = U("CSVファイルがUTF-8ではありません（%1行目）。\rUTF-8で保存したCSVファイルを選んでください。")
                   .arg(result.failureLine);
    else
        text = U("CSVファイルの1行目に、次の列の名前が必要です:\r"
                 "Title（または name）、Username、Password、URL\r"
                 "Group と Notes はあってもなくてもかまいません。順序と大文字・小文字は問いません。");
    return text + U("\r何も読み込みませんでした。\r\r") + nativePath(path);
}

QString csvReadErrorText(const QString &path, const QString &error)
{
    return U("CSVファイルを読み込めません（%1）。\r何も読み込みませんでした。\r\r%2").arg(error, nativePath(path));
}

QString csvTooLargeText(const QString &path)
{
    return U("CSVファイルが大きすぎます（%1 MBまで）。\r何も読み込みませんでした。\r\r%2")
        .arg(QString::number(MaxCsvFileBytes >> 20), nativePath(path));
}

QString csvExportReport(const CsvExport &result, const AccountTabs &tabs, const QString &path)
{
    QString text = U("%1行を書き出しました。\r\r%2").arg(QString::number(result.rows), nativePath(path));
    if (!result.damaged.isEmpty()) {
        QStringList rows;
        for (const auto &[tab, row] : result.damaged)
            rows << U("「%1」のNo%2").arg(tabs.names[tab], QString::number(row));
        text += U("\r\r次の行には文字として読めないバイトがあり、その部分は「\uFFFD」として書き出しました:\r")
                + rows.join(U("、"));
    }
    return text;
}

QString csvWriteErrorText(const QString &path, const QString &error)
{
    return U("CSVファイルを書き込めません（%1）。\r\r%2").arg(error, nativePath(path));
}

}  // namespace CoreMessages
