#include "CsvAccounts.h"

#include "CsvText.h"
#include "SectionStore.h"
#include "Util.h"

#include <algorithm>

const QStringList CsvColumns = {QStringLiteral("Group"),    QStringLiteral("Title"), QStringLiteral("Username"),
                                QStringLiteral("Password"), QStringLiteral("URL"),   QStringLiteral("Notes")};

namespace {

QString U(const char *utf8) { return QString::fromUtf8(utf8); }

// An entry of blank fields only counts as empty.
bool IsEmptyEntry(const AccountEntry &entry)
{
    for (int k = 0; k < AccountEntry::FieldCount; ++k)
        if (!IsBlank(entry.field(k)))
            return false;
    return true;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The first character (a surrogate pair as one) that the code page cannot hold.
QString FirstNotAnsi(const QString &text, const TAnsiCodec &codec)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, len);
        if (!codec.ToAnsi(one, nullptr))
            return one;
        i += len;
    }
    return text.left(1);
}

// Column positions of a header line; -1 where the column is missing.
struct Columns {
    int Group = -1, Title = -1, User = -1, Pass = -1, Url = -1, Notes = -1;
    bool Usable() const { return Title >= 0 && User >= 0 && Pass >= 0 && Url >= 0; }
    int Needed() const { return 1 + std::max({Group, Title, User, Pass, Url}); }
};

Columns ReadHeader(const QList<QByteArray> &fields)
{
    Columns c;
    int name = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const QString f = DecodeUtf8(fields[i]).trimmed().toLower();
        int *slot = f == u"group"      ? &c.Group
                    : f == u"title"    ? &c.Title
                    : f == u"name"     ? &name
                    : f == u"username" ? &c.User
                    : f == u"password" ? &c.Pass
                    : f == u"url"      ? &c.Url
                    : f == u"notes"    ? &c.Notes
                                       : nullptr;
        if (slot && *slot < 0)  // the first of two equal names counts
            *slot = i;
    }
    if (c.Title < 0)
        c.Title = name;  // the browsers' export
    return c;
}

class Importer {
public:
    Importer(TAccountTabs &tabs, int currentTab, const TAnsiCodec &codec, TCsvImport &result)
        : FTabs(tabs), FCurrent(qBound(0, currentTab, 2)), FCodec(codec), FResult(result)
    {
    }

    void Row(const CsvReader::Record &rec, const Columns &cols)
    {
        if (rec.IsBlankLine())
            return;
        if (rec.BadQuotes)
            return Refuse(rec.Line, TCsvRefusal::BadQuotes);
        if (rec.FieldCount < cols.Needed())
            return Refuse(rec.Line, TCsvRefusal::MissingFields);

        const int at[4] = {cols.Title, cols.User, cols.Pass, cols.Url};
        QByteArray items[4];
        for (int k = 0; k < 4; ++k) {
            const TCsvRefusal tooLong = k == 2 ? TCsvRefusal::PasswordTooLong : TCsvRefusal::TooLong;
            const qsizetype limit = k == 2 ? SectionStore::MaxScrambledBytes : SectionStore::MaxValueBytes;
            // A character takes at most 4 bytes in UTF-8 and at least 1 in the
            // code page: a field this long cannot fit, whatever it holds.
            if (rec.Fields[at[k]].size() > 4 * limit)
                return Refuse(rec.Line, tooLong);
            const QString text = DecodeUtf8(rec.Fields[at[k]]);
            for (QChar c : text)
                if (IsControl(c.unicode()))
                    return Refuse(rec.Line, TCsvRefusal::ControlChar);
            if (!FCodec.ToAnsi(text, &items[k]))
                return Refuse(rec.Line, TCsvRefusal::NotAnsi, FirstNotAnsi(text, FCodec));
            if (items[k].size() > limit)
                return Refuse(rec.Line, tooLong);
        }
        if (IsBlank(items[0]) && IsBlank(items[1]) && IsBlank(items[2]) && IsBlank(items[3]))
            return;  // no account in it

        const int tab = TabOf(cols.Group >= 0 ? DecodeUtf8(rec.Fields[cols.Group]) : QString());
        const int row = NextEmptyRow(tab);
        if (row == 0)
            return Refuse(rec.Line, TCsvRefusal::TabFull, FTabs.Names[tab]);
        FTabs.Book.setEntry(tab, row, {items[0], items[1], items[2], items[3]});
        FResult.AddedRows[tab].append(row);
        if (cols.Notes >= 0 && cols.Notes < rec.Fields.size() && !rec.Fields[cols.Notes].trimmed().isEmpty())
            ++FResult.NotesLeftOut;
    }

private:
    void Refuse(int line, TCsvRefusal reason, const QString &detail = {})
    {
        ++FResult.Refused;
        if (FResult.Listed.size() < MaxListedRefusals)
            FResult.Listed.append({line, reason, detail});
    }

    int TabOf(const QString &group) const
    {
        if (!group.isEmpty())
            for (int t = 0; t < 3; ++t)
                if (FTabs.Names[t] == group)
                    return t;
        return FCurrent;
    }

    // Row number of the first empty row at or after the tab's cursor; 0 when
    // every row the account file holds is filled.
    int NextEmptyRow(int tab)
    {
        const QList<AccountEntry> &list = FTabs.Book.rows(tab);
        int &i = FCursor[tab];
        while (i < AccountBook::MaxSavedRow && i < list.size() && !IsEmptyEntry(list[i]))
            ++i;
        if (i >= AccountBook::MaxSavedRow)
            return 0;
        return ++i;  // the row is taken now
    }

    TAccountTabs &FTabs;
    const int FCurrent;
    const TAnsiCodec &FCodec;
    TCsvImport &FResult;
    int FCursor[3] = {0, 0, 0};
};

}  // namespace

TCsvExport ExportAccountsCsv(const TAccountTabs &tabs, const TAnsiCodec &codec)
{
    TCsvExport out;
    out.Text = CsvLine(CsvColumns);
    for (int t = 0; t < 3; ++t) {
        const QList<AccountEntry> &list = tabs.Book.rows(t);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (IsEmptyEntry(list[i]))
                continue;
            QStringList fields = {tabs.Names[t]};
            bool damaged = false;
            for (int k = 0; k < AccountEntry::FieldCount; ++k) {
                const QString text = codec.FromAnsi(list[i].field(k));
                damaged = damaged || text.contains(QChar::ReplacementCharacter);
                fields << text;
            }
            fields << QString();  // Notes
            out.Text += CsvLine(fields);
            ++out.Rows;
            if (damaged)
                out.Damaged.append({t, int(i + 1)});
        }
    }
    return out;
}

TCsvImport ImportAccountsCsv(const QByteArray &csv, TAccountTabs &tabs, int currentTab, const TAnsiCodec &codec)
{
    TCsvImport result;
    const qsizetype bad = FirstInvalidUtf8(csv);
    if (bad >= 0) {
        result.Failed = TCsvImport::NotUtf8;
        result.FailureLine = CsvReader::LineOfOffset(csv, bad);
        return result;
    }
    CsvReader reader(csv);
    CsvReader::Record rec;
    bool header = false;
    while ((header = reader.Next(rec)) && rec.IsBlankLine()) {
    }
    const Columns cols = header ? ReadHeader(rec.Fields) : Columns();
    if (!cols.Usable()) {
        result.Failed = TCsvImport::NoHeader;
        return result;
    }
    // The rows go into a copy, so that the caller's lists change all at once.
    TAccountTabs work = tabs;
    Importer importer(work, currentTab, codec, result);
    while (reader.Next(rec))
        importer.Row(rec, cols);
    tabs.Book = std::move(work.Book);
    return result;
}

QString CsvRefusalText(const TCsvRefusedRow &row)
{
    QString reason;
    switch (row.Reason) {
    case TCsvRefusal::BadQuotes: reason = U("引用符（\"）の使い方が正しくありません"); break;
    case TCsvRefusal::MissingFields: reason = U("列が足りません"); break;
    case TCsvRefusal::ControlChar: reason = U("改行や制御文字があります"); break;
    case TCsvRefusal::NotAnsi: reason = U("「%1」はこのソフトでは使えない文字です（Shift-JISにない文字）").arg(row.Detail); break;
    case TCsvRefusal::TooLong: reason = U("項目が長すぎます（%1バイトまで）").arg(SectionStore::MaxValueBytes); break;
    case TCsvRefusal::PasswordTooLong: reason = U("パスワードが%1バイトを超えています").arg(SectionStore::MaxScrambledBytes); break;
    case TCsvRefusal::TabFull: reason = U("タブ「%1」に空いている行がありません（%2行まで）").arg(row.Detail, QString::number(AccountBook::MaxSavedRow)); break;
    }
    return U("%1行目: %2").arg(QString::number(row.Line), reason);
}

QString CsvImportReport(const TCsvImport &result, const TAccountTabs &tabs)
{
    QString text;
    if (result.Added() == 0 && result.Refused == 0)
        return U("CSVファイルに追加できる行がありませんでした。");
    text = U("%1行を追加しました。").arg(result.Added());
    QStringList perTab;
    for (int t = 0; t < 3; ++t)
        if (!result.AddedRows[t].isEmpty())
            perTab << U("「%1」に%2行").arg(tabs.Names[t], QString::number(result.AddedRows[t].size()));
    if (!perTab.isEmpty())
        text += U("（%1）").arg(perTab.join(U("、")));
    if (result.NotesLeftOut > 0)
        text += U("\rNotes（メモ）の列は読み込みません（%1行にありました）。").arg(result.NotesLeftOut);
    if (result.Refused > 0) {
        text += U("\r\r次の%1行は追加しませんでした:").arg(result.Refused);
        for (const TCsvRefusedRow &row : result.Listed)
            text += u'\r' + CsvRefusalText(row);
        if (result.Refused > result.Listed.size())
            text += U("\rほか%1行").arg(result.Refused - result.Listed.size());
    }
    return text;
}

QString CsvImportFailureText(const TCsvImport &result, const QString &path)
{
    QString text;
    if (result.Failed == TCsvImport::NotUtf8)
        text = U("CSVファイルがUTF-8ではありません（%1行目）。\rUTF-8で保存したCSVファイルを選んでください。")
                   .arg(result.FailureLine);
    else
        text = U("CSVファイルの1行目に、次の列の名前が必要です:\r"
                 "Title（または name）、Username、Password、URL\r"
                 "Group と Notes はあってもなくてもかまいません。順序と大文字・小文字は問いません。");
    return text + U("\r何も読み込みませんでした。\r\r") + path;
}

QString CsvReadErrorText(const QString &path, const QString &error)
{
    return U("CSVファイルを読み込めません（%1）。\r何も読み込みませんでした。\r\r%2").arg(error, path);
}

QString CsvTooLargeText(const QString &path)
{
    return U("CSVファイルが大きすぎます（%1 MBまで）。\r何も読み込みませんでした。\r\r%2")
        .arg(QString::number(MaxCsvFileBytes >> 20), path);
}

QString CsvExportReport(const TCsvExport &result, const TAccountTabs &tabs, const QString &path)
{
    QString text = U("%1行を書き出しました。\r\r%2").arg(QString::number(result.Rows), path);
    if (!result.Damaged.isEmpty()) {
        QStringList rows;
        for (const auto &[tab, row] : result.Damaged)
            rows << U("「%1」のNo%2").arg(tabs.Names[tab], QString::number(row));
        text += U("\r\r次の行には文字として読めないバイトがあり、その部分は「\uFFFD」として書き出しました:\r")
                + rows.join(U("、"));
    }
    return text;
}

QString CsvWriteErrorText(const QString &path, const QString &error)
{
    return U("CSVファイルを書き込めません（%1）。\r\r%2").arg(error, path);
}
