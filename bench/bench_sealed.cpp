// Opening a sealed full account file (150 rows with passwords) with the
// default cost, beside the key derivation alone: the login with the file
// sealed should cost at most the derivation and a tenth.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "AccountFile.h"
#include "SealedFile.h"

class BenchSealed : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString plainPath = m_dir.filePath(QStringLiteral("vorpass.sec"));
        QVERIFY(writeFullAccountFile(plainPath));
        QFile plain(plainPath);
        QVERIFY(plain.open(QIODevice::ReadOnly));
        m_text = plain.readAll();
        m_path = m_dir.filePath(QStringLiteral("vorpass.enc"));
        QFile sealed(m_path);
        QVERIFY(sealed.open(QIODevice::WriteOnly));
        QVERIFY(sealed.write(SealedFile::seal(m_text, password())) > 0);
    }

    // Read from disk, header, key derivation, decryption.
    void open()
    {
        QBENCHMARK {
            QFile file(m_path);
            file.open(QIODevice::ReadOnly);
            const SealedFile::OpenResult result = SealedFile::open(file.readAll(), password());
            if (result.status != SealedFile::Status::Ok || result.text.size() != m_text.size())
                QFAIL("the sealed file did not open");
        }
    }

    void kdfBaseline()
    {
        const std::array<unsigned char, SealedFile::SaltSize> salt{};
        QBENCHMARK {
            const SealKey key = SealedFile::deriveKey(password(), KdfParams::defaults(), salt);
            if (!key.isValid())
                QFAIL("no key");
        }
    }

    // A save after the login: sealed with the key the login derived.
    void sealWithKey()
    {
        const SealedFile::OpenResult opened = [this] {
            QFile file(m_path);
            file.open(QIODevice::ReadOnly);
            return SealedFile::open(file.readAll(), password());
        }();
        QVERIFY(opened.key.isValid());
        QBENCHMARK {
            const QByteArray bytes = SealedFile::seal(m_text, opened.key);
            Q_UNUSED(bytes);
        }
    }

private:
    static SecretBytes password() { return SecretBytes::fromBytes("correct horse battery"); }

    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_text;
};

QTEST_GUILESS_MAIN(BenchSealed)
#include "bench_sealed.moc"
