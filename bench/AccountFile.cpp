/*
 * Generates a repeatable account book in memory, then saves it through a store whose destruction
 * writes the file, so the result is checked only after that.
 */
#include "AccountFile.h"

#include <QFileInfo>

#include "CodePage.h"
#include "SectionStore.h"

namespace {
QByteArray codePageBytes(const QString &text)
{
    QByteArray bytes;
    Platform::toCodePage(text, &bytes);
    return bytes;
}
}  // namespace

AccountBook fullAccountBook()
{
    AccountBook book;
    static const char *const sites[] = {"みずほ銀行 ネットバンキング", "楽天市場", "Amazon.co.jp", "ヤフオク！",
                                        "国税庁 e-Tax", "JR東日本 えきねっと", "図書館 蔵書検索"};
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    uint32_t seed = 12345;  // fixed: every run gets the same file
    for (int tab = 0; tab < 3; ++tab) {
        for (int row = 1; row <= AccountBook::MaxSavedRow; ++row) {
            // Runs on across the tabs, so no two rows share a number: with 50 rows a tab, tab 1
            // row 1 gives 51.
            const int n = tab * AccountBook::MaxSavedRow + row;
            QByteArray pass;
            // Lengths cycle from 12 to 20: n = 51 gives 12 + 6 = 18.
            for (int k = 0; k < 12 + n % 9; ++k) {
                seed = seed * 1103515245u + 12345u;
                // The generator's low bits repeat quickly, hence the shift; the - 1 keeps the
                // terminating NUL out.
                pass += letters[(seed >> 16) % (sizeof letters - 1)];
            }
            book.setEntry(tab, row,
                          {codePageBytes(QString::fromUtf8(sites[n % 7]) + QStringLiteral(" %1").arg(n)),
                           QByteArray("user") + QByteArray::number(n) + "@example.co.jp", pass,
                           QByteArray("https://www.example") + QByteArray::number(n) + ".co.jp/login/index.html"});
        }
    }
    return book;
}

bool writeFullAccountFile(const QString &path)
{
    const AccountBook book = fullAccountBook();
    {
        std::unique_ptr<SectionStore> store = SectionStore::create(path);
        if (!store) return false;
        book.saveAll(*store);
    }  // the store writes its file as it goes
    // A missing file also reports size 0, so it fails like an empty one.
    return QFileInfo(path).size() > 0;
}
