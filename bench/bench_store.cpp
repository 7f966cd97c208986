// Loading and saving a full account file (150 rows with passwords) in
// process, beside reading and safely writing the same bytes with nothing else.
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "AccountFile.h"
#include "SectionStore.h"

// Rows 1..50 of every tab: 49 shown and the one behind them.
constexpr std::array<int, AccountBook::TabCount> AllRows{49, 49, 49};

class BenchStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // On the disk the build is on, not a tmpfs: saving syncs to disk.
        QVERIFY(FDir.isValid());
        FPath = FDir.filePath(QStringLiteral("vorpass.sec"));
        QVERIFY(WriteFullAccountFile(FPath));
        QFile file(FPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        FBytes = file.readAll();

        std::unique_ptr<SectionStore> store = SectionStore::Create(FPath);
        QVERIFY(store);
        store->WriteOnDestroy = false;
        AccountBook loaded;
        loaded.load(*store, AllRows);
        QVERIFY(loaded == FullAccountBook());
    }

    void load()
    {
        QBENCHMARK {
            std::unique_ptr<SectionStore> store = SectionStore::Create(FPath);
            store->WriteOnDestroy = false;
            AccountBook book;
            book.load(*store, AllRows);
        }
    }

    void readBaseline()
    {
        QBENCHMARK {
            QFile file(FPath);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            Q_UNUSED(bytes);
        }
    }

    void save()
    {
        // As on a close after an edit: every row into the loaded store, then
        // the file. One password alternates so that every save writes.
        std::unique_ptr<SectionStore> store = SectionStore::Create(FPath);
        AccountBook book;
        book.load(*store, AllRows);
        const AccountEntry rows[2] = {*book.entry(0, 1), {"Changed", "user", "NewPass1234", "https://example.jp/"}};
        int k = 0;
        QBENCHMARK {
            book.setEntry(0, 1, rows[k ^= 1]);
            book.saveAll(*store);
            store->UpdateFile();
        }
        store->WriteOnDestroy = false;
    }

    void writeBaseline()
    {
        const QString path = FDir.filePath(QStringLiteral("raw.sec"));
        QBENCHMARK {
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(FBytes);
            file.flush();
            ::fsync(file.handle());
            file.commit();
        }
    }

private:
    QTemporaryDir FDir{QStringLiteral(VORPASS_BENCH_DIR "/bench_store.XXXXXX")};
    QString FPath;
    QByteArray FBytes;
};

QTEST_GUILESS_MAIN(BenchStore)
#include "bench_store.moc"
