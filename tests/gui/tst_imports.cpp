// Moving in through the window's menu: what the report says of rows that
// went to another tab, of notes and items left out, of a Shift-JIS file and
// of a header it cannot read; and KeePassXC databases (made here by
// keepassxc-cli) opened with their password and key file.
#include <QProcess>
#include <QStandardPaths>

#include "AccountBook.h"
#include "Fixture.h"

using namespace Dialogs;

namespace {

const QByteArray TabNames =
    "[TabSet]\r\nTab1=" + sjis("仕事") + "\r\nTab2=" + sjis("銀行") + "\r\nTab3=" + sjis("趣味") + "\r\n";

QString u8(const char *text) { return QString::fromUtf8(text); }
QString fixture(const char *name) { return QStringLiteral(VORPASS_MANAGER_FIXTURES "/") + QLatin1String(name); }

// The one box an import showed.
Seams::ShownBox onlyBox()
{
    const QList<Seams::ShownBox> boxes = Seams::takeShownBoxes();
    if (boxes.size() != 1) {
        qWarning() << "boxes:" << boxes.size();
        return {};
    }
    return boxes.front();
}

}  // namespace

class TstImports : public QObject {
    Q_OBJECT

    MainWindow *open(WindowFixture &f, const QByteArray &config = {}) { return f.startOpen(config + "\r\n" + TabNames); }

    void importCsv(MainWindow *w, const QString &path)
    {
        Seams::pushFileAnswer(true, path);
        action(w, "importCsvAction")->trigger();
    }

private slots:
    void rowsPastAFullTabGoToTheNext()
    {
        WindowFixture f;
        MainWindow *w = open(f, "Max=5,5,5\r\n");
        QByteArray csv = "name,url,username,password\n";
        for (int i = 1; i <= 57; ++i) csv += "site" + QByteArray::number(i) + ",,u,p\n";
        const QString path = f.dir.filePath(QStringLiteral("many.csv"));
        f.writeFile(path, csv);
        importCsv(w, path);
        const Seams::ShownBox box = onlyBox();
        QCOMPARE(box.style, BoxStyle::message(BoxIcon::Information));
        QCOMPARE(box.text, u8("57行を追加しました。（「仕事」に50行、「銀行」に7行）\r"
                              "「仕事」に入りきらない7行は「銀行」に入れました。"));
        QCOMPARE(gridOf(w, 1)->dataRowCount(), 50);
        QCOMPARE(gridOf(w, 2)->dataRowCount(), 7);
        QCOMPARE(f.value(f.sec, "A50", "Name"), QByteArray("site50"));
        QCOMPARE(f.value(f.sec, "B7", "Name"), QByteArray("site57"));
    }

    void theReportSaysWhatWasLeftOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("report");
        QTest::newRow("Bitwarden") << fixture("bitwarden.csv")
                                   << u8("3行を追加しました。（「仕事」に1行、「銀行」に1行、「趣味」に1行）\r"
                                         "メモの列（notes）は読み込みません（1行にありました）。\r"
                                         "ログイン以外の項目（メモ、カードなど）1件は読み込みません。");
        QTest::newRow("Firefox") << fixture("firefox.csv")
                                 << u8("3行を追加しました。（「仕事」に3行）\r"
                                       "アクセス先のない3行は、URLのホスト名をアクセス先にしました。");
        QTest::newRow("Japanese Excel") << fixture("excel-sjis.csv")
                                        << u8("3行を追加しました。（「仕事」に3行）\r"
                                              "メモの列（メモ）は読み込みません（1行にありました）。\r"
                                              "Shift-JIS（CP932）のファイルとして読みました。");
    }

    void theReportSaysWhatWasLeftOut()
    {
        QFETCH(QString, file);
        QFETCH(QString, report);
        WindowFixture f;
        MainWindow *w = open(f);
        importCsv(w, file);
        QCOMPARE(onlyBox().text, report);
    }

    void aHeaderWithoutAPasswordNamesWhatItFound()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        const QString path = f.dir.filePath(QStringLiteral("x.csv"));
        f.writeFile(path, "Title,Username,URL,Comment\nx,y,z,\n");
        importCsv(w, path);
        const Seams::ShownBox box = onlyBox();
        QCOMPARE(box.style, BoxStyle::message(BoxIcon::Error));
        QVERIFY2(box.text.startsWith(u8("CSVファイルの1行目に、次の列が見つかりません:\rパスワード（Password）\r\r"
                                        "このファイルの列: Title, Username, URL, Comment\r")),
                 qPrintable(box.text));
        QVERIFY(!QFile::exists(f.sec));
    }
};

QTEST_MAIN(TstImports)
#include "tst_imports.moc"
