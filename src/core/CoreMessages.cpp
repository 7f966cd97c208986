/*
 * Builds the finished Japanese texts for file errors, imports and CSV exports out of results that
 * were filled in elsewhere; it reads no file and keeps no state. Lines break with "\r", and paths
 * pass through nativePath. The longer reports grow sentence by sentence, and each sentence gets
 * its values before it is appended, so a percent sign in a tab name is not taken for a placeholder
 * by a later one.
 */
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
    // Without a default case, compilers can warn when a new refusal has no text; such a value
    // would leave the reason empty.
    QString reason;
    switch (row.reason) {
    case CsvRefusal::BadQuotes: reason = U("引用符（\"）の使い方が正しくありません"); break;
    case CsvRefusal::MissingFields: reason = U("列が足りません"); break;
    case CsvRefusal::ControlChar: reason = U("改行や制御文字があります"); break;
    case CsvRefusal::NotAnsi: reason = U("「%1」はこのソフトでは使えない文字です（Shift-JISにない文字）").arg(row.detail); break;
    case CsvRefusal::TooLong: reason = U("項目が長すぎます（%1バイトまで）").arg(SectionStore::MaxValueBytes); break;
    case CsvRefusal::PasswordTooLong: reason = U("パスワードが%1バイトを超えています").arg(SectionStore::MaxScrambledBytes); break;
    case CsvRefusal::TabFull: reason = U("どのタブにも空いている行がありません（各タブ%1行まで）").arg(AccountBook::MaxSavedRow); break;
    }
    // The entry's name identifies the row when there is one, otherwise its line number does. Both
    // values go in with one arg call, so a "%2" inside a name stays plain text.
    if (!row.entry.isEmpty())
        return U("「%1」: %2").arg(row.entry, reason);
    return U("%1行目: %2").arg(QString::number(row.line), reason);
}

QString csvImportReport(const ImportResult &result, const AccountTabs &tabs) { return importReport(result, tabs, false); }

// The database flag changes only the wording: the counting unit, the text for an empty result and
// the sentence about notes.
QString importReport(const ImportResult &result, const AccountTabs &tabs, bool database)
{
    const QString unit = database ? U("件") : U("行");
    const auto count = [&](int n) { return QString::number(n) + unit; };
    const auto tab = [&](int t) { return U("「%1」").arg(tabs.names[t]); };
    // Refused rows and skipped items count as something to report, so a file holding nothing else
    // still gets the full text, starting with a count of 0.
    if (result.added() == 0 && result.refused == 0 && result.notLogins == 0)
        return database ? U("データベースに追加できる項目がありませんでした。")
                        : U("CSVファイルに追加できる行がありませんでした。");
    QString text = U("%1を追加しました。").arg(count(result.added()));
    QStringList perTab;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        if (!result.addedRows[t].isEmpty())
            perTab << U("%1に%2").arg(tab(t), count(int(result.addedRows[t].size())));
    if (!perTab.isEmpty())
        text += U("（%1）").arg(perTab.join(U("、")));
    // moved is indexed by the tab a row was meant for, then by the tab that took it; the diagonal
    // is no move and is passed over.
    for (int from = 0; from < AccountBook::TabCount; ++from)
        for (int to = 0; to < AccountBook::TabCount; ++to)
            if (from != to && result.moved[from][to] > 0)
                text += U("\r%1に入りきらない%2は%3に入れました。").arg(tab(from), count(result.moved[from][to]), tab(to));
    if (result.titlesMade > 0)
        text += U("\rアクセス先のない%1は、URLのホスト名をアクセス先にしました。").arg(count(result.titlesMade));
    // Only a CSV file has columns to name, so the database sentence gives just the count.
    if (result.notesLeftOut > 0)
        text += database ? U("\rメモは読み込みません（%1にありました）。").arg(count(result.notesLeftOut))
                         : U("\rメモの列（%1）は読み込みません（%2にありました）。")
                               .arg(result.noteColumns.join(U("、")), count(result.notesLeftOut));
    if (result.valuesLeftOut > 0) {
        // The field names come from the AccountFields table, so the sentence follows when a
        // field's optionalInCsv changes.
        QStringList fields;
        for (const AccountFieldInfo &info : AccountFields)
            if (info.optionalInCsv)
                fields << U(info.label);
        text += U("\r%1に入らない値（改行、Shift-JISにない文字、長すぎる値）は読み込みません（%2にありました）。")
                    .arg(fields.join(U("、")), count(result.valuesLeftOut));
    }
    if (result.notLogins > 0)
        text += U("\rログイン以外の項目（メモ、カードなど）%1件は読み込みません。").arg(result.notLogins);
    if (result.encoding == ImportText::CodePage932)
        text += U("\rShift-JIS（CP932）のファイルとして読みました。");
    if (result.refused > 0) {
        text += U("\r\r次の%1は追加しませんでした:").arg(count(result.refused));
        for (const CsvRefusedRow &row : result.listed)
            text += u'\r' + csvRefusalText(row);
        // listed may hold fewer rows than were refused: with 25 refused and 20 listed, the last
        // line speaks of 5 more.
        if (result.refused > result.listed.size())
            text += U("\rほか%1").arg(count(result.refused - int(result.listed.size())));
    }
    return text;
}

QString csvImportFailureText(const ImportResult &result, const QString &path)
{
    QString text;
    // Any failure other than NotText is explained as missing columns, so a new kind of failure
    // needs its own branch here.
    if (result.failure == ImportResult::NotText) {
        text = U("CSVファイルがUTF-8でもShift-JISでもありません（%1行目）。\r"
                 "UTF-8かShift-JISで保存したCSVファイルを選んでください。")
                   .arg(result.failureLine);
    } else {
        QStringList missing;
        // Every missing column but the password gets the same words, as an access destination or a
        // URL will do.
        for (ImportColumn c : result.missingColumns)
            missing << (c == ImportColumn::Password ? U("パスワード（Password）")
                                                    : U("アクセス先（Title、name など）またはURL"));
        text = U("CSVファイルの1行目に、次の列が見つかりません:\r") + missing.join(u'\r');
        // At most the first 20 columns found are shown, which keeps a very wide file from flooding
        // the message.
        text += result.foundColumns.isEmpty() ? U("\r\rこのファイルの1行目には列の名前がありません。")
                                              : U("\r\rこのファイルの列: %1").arg(result.foundColumns.mid(0, 20).join(U(", ")));
        text += U("\r\r読める列の名前（大文字・小文字、空白、login_ は問いません）:");
        // csvNames holds the accepted names in one string parted by "|": "a|b" is shown as "a, b".
        for (const AccountFieldInfo &info : AccountFields)
            text += U("\r%1: %2").arg(U(info.label), U(info.csvNames).replace(u'|', U(", ")));
    }
    return text + U("\r何も読み込みませんでした。\r\r") + nativePath(path);
}

QString csvReadErrorText(const QString &path, const QString &error)
{
    return U("CSVファイルを読み込めません（%1）。\r何も読み込みませんでした。\r\r%2").arg(error, nativePath(path));
}

QString csvTooLargeText(const QString &path)
{
    // The shift by 20 turns bytes into whole megabytes, rounding down: 10485760 gives 10.
    return U("CSVファイルが大きすぎます（%1 MBまで）。\r何も読み込みませんでした。\r\r%2")
        .arg(QString::number(MaxCsvFileBytes >> 20), nativePath(path));
}

QString csvExportReport(const CsvExport &result, const AccountTabs &tabs, const QString &path)
{
    QString text = U("%1行を書き出しました。\r\r%2").arg(QString::number(result.rows), nativePath(path));
    if (!result.damaged.isEmpty()) {
        QStringList rows;
        // tab is an index into the names, while row is printed as it is, so it must already be the
        // number the user sees.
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
