// Loading and saving a full account file (150 rows with passwords) in
// process, beside reading and safely writing the same bytes with nothing else.
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "AccountFile.h"
#include "SectionStore.h"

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
        TEntryList expected[3], loaded[3];
        FullEntryLists(expected);
        for (int tab = 0; tab < 3; ++tab) {
            LoadEntryList(*store, tab, MaxSavedRow, loaded[tab]);
            QCOMPARE(loaded[tab], expected[tab]);
        }
    }

    void load()
    {
        QBENCHMARK {
            std::unique_ptr<SectionStore> store = SectionStore::Create(FPath);
            store->WriteOnDestroy = false;
            TEntryList lists[3];
            for (int tab = 0; tab < 3; ++tab) LoadEntryList(*store, tab, MaxSavedRow, lists[tab]);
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
        TEntryList lists[3];
        for (int tab = 0; tab < 3; ++tab) LoadEntryList(*store, tab, MaxSavedRow, lists[tab]);
        const QByteArray rows[2] = {lists[0][0], JoinEntryRow("Changed", "user", "NewPass1234", "https://example.jp/")};
        int k = 0;
        QBENCHMARK {
            lists[0][0] = rows[k ^= 1];
            SaveAllEntryRows(*store, lists[0], lists[1], lists[2]);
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
