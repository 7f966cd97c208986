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
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("vorpass.sec"));
        QVERIFY(writeFullAccountFile(m_path));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_bytes = file.readAll();

        std::unique_ptr<SectionStore> store = SectionStore::create(m_path);
        QVERIFY(store);
        store->writeOnDestroy = false;
        AccountBook loaded;
        loaded.load(*store, AllRows);
        QVERIFY(loaded == fullAccountBook());
    }

    void load()
    {
        QBENCHMARK {
            std::unique_ptr<SectionStore> store = SectionStore::create(m_path);
            store->writeOnDestroy = false;
            AccountBook book;
            book.load(*store, AllRows);
        }
    }

    void readBaseline()
    {
        QBENCHMARK {
            QFile file(m_path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            Q_UNUSED(bytes);
        }
    }

    void save()
    {
        // As on a close after an edit: every row into the loaded store, then
        // the file. One password alternates so that every save writes.
        std::unique_ptr<SectionStore> store = SectionStore::create(m_path);
        AccountBook book;
        book.load(*store, AllRows);
        const AccountEntry rows[2] = {*book.entry(0, 1), {"Changed", "user", "NewPass1234", "https://example.jp/"}};
        int k = 0;
        QBENCHMARK {
            book.setEntry(0, 1, rows[k ^= 1]);
            book.saveAll(*store);
            store->updateFile();
        }
        store->writeOnDestroy = false;
    }

    void writeBaseline()
    {
        const QString path = m_dir.filePath(QStringLiteral("raw.sec"));
        QBENCHMARK {
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(m_bytes);
            file.flush();
            ::fsync(file.handle());
            file.commit();
        }
    }

private:
    QTemporaryDir m_dir{QStringLiteral(VORPASS_BENCH_DIR "/bench_store.XXXXXX")};
    QString m_path;
    QByteArray m_bytes;
};

QTEST_GUILESS_MAIN(BenchStore)
#include "bench_store.moc"
