// The KeePass database reader against databases KeePassXC writes, made here
// by keepassxc-cli: KDBX 3.1 and 4 with AES-KDF as the command line makes
// them, and KDBX 4 with Argon2d/Argon2id and AES-256/ChaCha20, whose key
// derivation and cipher an empty database made by pykeepass sets before
// keepassxc-cli writes the entries into it.
#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "KdbxReader.h"
#include "TestFiles.h"

using Status = KdbxReader::Status;

namespace {

// Characters outside ASCII and a space make the result depend on the encoding: the tools get the
// password as UTF-8, and secret() hands the reader the same bytes.
const QString Password = QStringLiteral("パス word 1");

// groupPath joins the group names with slashes and begins with the root group, so an entry
// directly under the root has the root's name alone.
struct Expected {
    QString title, userName, password, url, notes, groupPath;
};

// What every database made by makeEntries holds (the deleted entry and the
// old password in the history are not among them), under its root group.
QList<Expected> expectedEntries(const QString &root)
{
    // The entries cover what is easily lost on the way through XML: Japanese text, a line break in
    // the notes, the characters < & > and quotes in a password, empty fields, and a group inside
    // another one.
    return {
        {QStringLiteral("三井住友"), QStringLiteral("taro"), QStringLiteral("p@ss 秘密 1"),
         QStringLiteral("https://bank.example.jp/login"), QStringLiteral("一行目\n二行目"), root + QStringLiteral("/銀行")},
        {QStringLiteral("アマゾン"), QStringLiteral("hanako@example.jp"), QStringLiteral("<&>\"' x"),
         QStringLiteral("https://www.amazon.co.jp/"), QString(), root + QStringLiteral("/Web/ショップ")},
        {QStringLiteral("ルート項目"), QStringLiteral("root"), QStringLiteral("r00t"), QString(), QString(), root},
    };
}

}  // namespace

// initTestCase() runs before the other slots, builds the databases with the outside tools and
// loads their bytes into the maps below. The tests for entries, key files and refusals take their
// input from there and alter copies, so they do not depend on each other's order. Names tie the
// steps together: a database called v3 is the file v3.kdbx and the key v3 in m_files and m_roots.
// The gunzip and XML tests call the lower layers directly with small inputs of their own.
class KdbxReaderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_cli;
    // name -> the database's bytes, its root group's name, its key file.
    QMap<QString, QByteArray> m_files;
    // The keys also serve as the list of databases to load at the end of initTestCase(), so a
    // database without an entry here does not reach m_files.
    QMap<QString, QString> m_roots;
    // Filed under the bare kind, such as xml, while the database that goes with it is called
    // key-xml in the other two maps.
    QMap<QString, QByteArray> m_keyFiles;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A keepassxc-cli command, its prompts answered from `input`.
    bool cli(const QStringList &args, const QByteArray &input, QByteArray *output = nullptr)
    {
        // The quiet option goes right behind the command name and keeps the prompts out of the
        // output. The list must not be empty, because first() needs an element.
        return run(m_cli, QStringList{args.first(), QStringLiteral("-q")} + args.mid(1), input, output);
    }

    // True means that the program ended by itself with exit code 0 within the time limit.
    // Otherwise a warning names the command, so that a failed QVERIFY in the caller can be traced
    // to it.
    bool run(const QString &program, const QStringList &args, const QByteArray &input, QByteArray *output = nullptr)
    {
        QProcess p;
        // Whatever the tools keep of settings and caches stays in the test's folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(QString::fromLatin1(name), m_dir.path());
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.write(input);
        // Closing the input makes a prompt beyond the given lines meet the end of the input
        // instead of waiting for more.
        p.closeWriteChannel();
        // The limit is 60000 ms, one minute. A program that could not be started also ends up
        // here, since there is nothing to wait for.
        if (!p.waitForFinished(60000)) {
            p.kill();
            // Waits for the killed process to end, so that the QProcess is not destroyed while it
            // still runs.
            p.waitForFinished();
            qWarning() << program << args << "did not finish";
            return false;
        }
        if (output)
            *output = p.readAllStandardOutput();
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning() << program << args << "failed:" << p.readAllStandardError();
            return false;
        }
        return true;
    }

    // Groups, entries, a password changed (the old one goes to the history)
    // and an entry deleted (to the recycle bin; KeePassXC writes KDBX 4 then,
    // for the group it came from). `auth` opens the database.
    bool makeEntries(const QString &db, const QStringList &auth, const QByteArray &pw, bool deleteOne = true)
    {
        // The database password comes first in the input, as a command has to open the database
        // before it asks for an entry's password. A null pw adds no line at all, while an empty
        // one that is not null adds a bare line break.
        const QByteArray line = pw.isNull() ? QByteArray() : pw + '\n';
        const auto cmd = [&](const QString &name, QStringList rest) { return QStringList{name} + auth + rest; };
        // The chain stops at the first command that fails, and its order matters: Web has to exist
        // before Web/ショップ, and the groups before their entries. The edit replaces the password
        // given by the add before it, which leaves the old one in the history.
        return cli(cmd("mkdir", {db, "銀行"}), line) && cli(cmd("mkdir", {db, "Web"}), line)
            && cli(cmd("mkdir", {db, "Web/ショップ"}), line)
            && cli(cmd("add", {"-u", "taro", "--url", "https://bank.example.jp/login", "--notes", "一行目\n二行目", "-p", db, "銀行/三井住友"}),
                   line + "old password\n")
            && cli(cmd("edit", {"-p", db, "銀行/三井住友"}), line + QStringLiteral("p@ss 秘密 1\n").toUtf8())
            && cli(cmd("add", {"-u", "hanako@example.jp", "--url", "https://www.amazon.co.jp/", "-p", db, "Web/ショップ/アマゾン"}),
                   line + "<&>\"' x\n")
            && cli(cmd("add", {"-u", "root", "-p", db, "ルート項目"}), line + "r00t\n")
            && (!deleteOne
                || (cli(cmd("add", {"-u", "gone", "-p", db, "銀行/捨てた"}), line + "gone\n")
                    && cli(cmd("rm", {db, "銀行/捨てた"}), line)));
    }

    // An empty KDBX 4 database with the given key derivation and cipher, by pykeepass.
    bool makeWithPykeepass(const QString &db, const QString &kdf, const QString &cipher)
    {
        static const char script[] = R"(
import os, sys
from pykeepass import create_database
path, password, kdf, cipher = sys.argv[1:5]
kp = create_database(path, password=password)
h = kp.kdbx.header.value.dynamic_header
p = h.kdf_parameters.data.dict
p['$UUID'].value = bytes.fromhex({'argon2d': 'ef636ddf8c29444b91f7a9a403e30a0c',
                                  'argon2id': '9e298b1956db4773b23dfc3ec6f0a1e6'}[kdf])
p['M'].value = 1024 * 1024
p['I'].value = 2
if cipher == 'chacha20':
    h.cipher_id.data = 'chacha20'
    h.encryption_iv.data = os.urandom(12)
# Built anew from the values above, and the key derived again.
del kp.kdbx.header.data
kp.kdbx.body.transformed_key = None
kp.save()
)";
        // With -c, Python puts "-c" itself in sys.argv[0], so the script's sys.argv[1:5] are db,
        // Password, kdf and cipher in this order.
        return run(QStringLiteral("/usr/bin/python3"), {"-c", script, db, Password, kdf, cipher}, {});
    }

    // A key file in KeePassXC's XML format 2.0.
    static QByteArray xmlKeyFile(const QByteArray &key)
    {
        // The attribute carries the first 4 bytes of the key's SHA-256, written as 8 hex digits,
        // from which a reader can tell that the key was altered.
        const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(4).toHex().toUpper();
        QByteArray hex = key.toHex().toUpper();
        // Working from the end leaves the positions still to come unshifted. A key of 32 bytes has
        // 64 digits, so spaces go in at 56, 48 and so on down to 8, which makes 8 groups of 8.
        for (int i = hex.size() - 8; i > 0; i -= 8)
            hex.insert(i, ' ');
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeyFile>\n    <Meta>\n        <Version>2.0</Version>\n"
               "    </Meta>\n    <Key>\n        <Data Hash=\"" + hash + "\">\n            " + hex
            + "\n        </Data>\n    </Key>\n</KeyFile>\n";
    }

    static SecretBytes secret(const QString &text) { return SecretBytes::fromUtf8(text); }

    // A failed check returns from this function and not from the test that called it, so a caller
    // should have nothing after it that relies on success. Entries are found by title, which
    // leaves their order open but requires distinct titles.
    static void compare(const KdbxReader::Result &result, const QList<Expected> &expected)
    {
        // The loop below looks just for the expected entries, so the count is what reveals an
        // extra one, such as the deleted entry or an old version from the history.
        QCOMPARE(result.entries.size(), expected.size());
        for (const Expected &e : expected) {
            auto it = std::find_if(result.entries.begin(), result.entries.end(),
                                   [&](const KdbxEntry &k) { return k.title == e.title; });
            QVERIFY2(it != result.entries.end(), qPrintable(e.title));
            QCOMPARE(it->userName, e.userName);
            QCOMPARE(it->password, e.password);
            QCOMPARE(it->url, e.url);
            QCOMPARE(it->notes, e.notes);
            QCOMPARE(it->groupPath, e.groupPath);
        }
    }

private slots:
    // If a check fails here, Qt Test does not run the other test slots, so they can rely on the
    // maps being filled.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cli = QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli"));
        QVERIFY2(!m_cli.isEmpty(), "keepassxc-cli is missing: scripts/deps installs it (Debian's keepassxc)");
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")), "python3 is missing: scripts/deps installs python3-pykeepass");
        const QByteArray pw = Password.toUtf8();
        // Setting a new password asks for it a second time to confirm it, hence two equal lines.
        const QByteArray twice = pw + '\n' + pw + '\n';

        // KDBX 3.1, AES-KDF and AES-256: what the command line makes.
        QVERIFY(cli({"db-create", "-p", "-t", "100", path("v3.kdbx")}, twice));
        // Nothing is deleted in this database, since that would turn it into KDBX 4, and
        // readsEntries() expects major version 3.
        QVERIFY(makeEntries(path("v3.kdbx"), {}, pw, false));
        m_roots["v3"] = QStringLiteral("Passwords");

        // KDBX 4 with AES-KDF: custom data in an entry makes KeePassXC write
        // the newer version.
        QByteArray xml;
        QVERIFY(cli({"export", "-f", "xml", path("v3.kdbx")}, pw + '\n', &xml));
        const qsizetype tags = xml.indexOf("<Tags/>");
        // indexOf() gives -1 when the export has no empty Tags element; the test then stops before
        // inserting at a bad position.
        QVERIFY(tags > 0);
        xml.insert(tags, "<CustomData><Item><Key>k</Key><Value>v</Value></Item></CustomData>");
        QVERIFY(writeAll(path("v4.xml"), xml));
        // The import builds a new database from the same content, so the expected entries and the
        // root group's name stay those of v3.
        QVERIFY(cli({"import", "-p", "-t", "100", path("v4.xml"), path("v4-aeskdf.kdbx")}, twice));
        QFile::remove(path("v4.xml"));
        m_roots["v4-aeskdf"] = QStringLiteral("Passwords");

        for (const char *kdf : {"argon2d", "argon2id"}) {
            for (const char *cipher : {"aes", "chacha20"}) {
                // Two derivations and two ciphers give four names, such as v4-argon2d-aes. The
                // data tables spell them out, so a change here must be made there too.
                const QString name = QStringLiteral("v4-%1-%2").arg(kdf, cipher);
                QVERIFY(makeWithPykeepass(path(name + ".kdbx"), kdf, cipher));
                // One entry is deleted in these databases, and the reader has to leave out what
                // lies in the recycle bin.
                QVERIFY(makeEntries(path(name + ".kdbx"), {}, pw));
                m_roots[name] = QStringLiteral("Root");
            }
        }

        // Key files of every kind KeePassXC takes, with and without a password.
        QByteArray raw(32, '\0');
        // The bytes run from 3 in steps of 7 up to 31 * 7 + 3 = 220, so they all differ. The three
        // key files below hold this same key in three forms.
        for (int i = 0; i < 32; ++i)
            raw[i] = char(i * 7 + 3);
        m_keyFiles["xml"] = xmlKeyFile(raw);
        m_keyFiles["hex"] = QByteArray(raw).toHex();
        m_keyFiles["raw"] = raw;
        for (const QString kind : {"xml", "hex", "raw"})
            QVERIFY(writeAll(path(kind + ".key"), m_keyFiles[kind]));
        // No file has been written for the generated kind: db-create makes the key file itself
        // when the path does not exist. The other three are found in place and used as they are.
        for (const QString kind : {"generated", "xml", "hex", "raw"}) {
            const QString db = path("key-" + kind + ".kdbx");
            const QString key = path(kind + ".key");
            // keyFiles_data() repeats this split between databases with and without a password,
            // and the two have to agree.
            const bool withPassword = kind != "generated" && kind != "raw";
            QVERIFY(cli(QStringList{"db-create", "-t", "100", "--set-key-file", key} + (withPassword ? QStringList{"-p"} : QStringList{})
                            + QStringList{db},
                        withPassword ? twice : QByteArray()));
            // Without --no-password the command would take the first input line, here the entry's
            // password, as the one for the database.
            QVERIFY(cli(QStringList{"add", "-k", key} + (withPassword ? QStringList{} : QStringList{"--no-password"})
                            + QStringList{"-u", "k", "-p", db, "鍵"},
                        (withPassword ? pw + '\n' : QByteArray()) + "kpw\n"));
            m_keyFiles[kind] = readAll(key);
            m_roots["key-" + kind] = withPassword ? QStringLiteral("pw") : QString();
        }

        for (const QString &name : m_roots.keys())
            m_files[name] = readAll(path(name + ".kdbx"));
    }

    void readsEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("major");
        QTest::newRow("KDBX 3.1, AES-KDF, AES-256") << "v3" << 3;
        QTest::newRow("KDBX 4, AES-KDF, AES-256") << "v4-aeskdf" << 4;
        QTest::newRow("KDBX 4, Argon2d, AES-256") << "v4-argon2d-aes" << 4;
        QTest::newRow("KDBX 4, Argon2d, ChaCha20") << "v4-argon2d-chacha20" << 4;
        QTest::newRow("KDBX 4, Argon2id, AES-256") << "v4-argon2id-aes" << 4;
        QTest::newRow("KDBX 4, Argon2id, ChaCha20") << "v4-argon2id-chacha20" << 4;
    }

    void readsEntries()
    {
        QFETCH(QString, name);
        QFETCH(int, major);
        const KdbxReader::Result result = KdbxReader::read(m_files[name], secret(Password));
        QCOMPARE(result.status, Status::Ok);
        // Guards the test data as well: if the tool wrote the v3 database in the newer format, the
        // entries could still be right while the older format went unread.
        QCOMPARE(int(result.majorVersion), major);
        compare(result, expectedEntries(m_roots[name]));
    }

    void keyFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withPassword");
        QTest::newRow("generated by KeePassXC, no password") << "generated" << false;
        QTest::newRow("XML 2.0 with its hash, and a password") << "xml" << true;
        QTest::newRow("64 hex digits, and a password") << "hex" << true;
        QTest::newRow("32 bytes, no password") << "raw" << false;
    }

    void keyFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withPassword);
        const QByteArray db = m_files["key-" + kind];
        // A default SecretBytes stands for a key without any password part, as in the databases
        // made with the key file alone.
        const SecretBytes pw = withPassword ? secret(Password) : SecretBytes();
        const KdbxReader::Result result = KdbxReader::read(db, pw, m_keyFiles[kind]);
        QCOMPARE(result.status, Status::Ok);
        QCOMPARE(result.entries.size(), 1);
        QCOMPARE(result.entries[0].title, QStringLiteral("鍵"));
        QCOMPARE(result.entries[0].password, QStringLiteral("kpw"));

        // Without the key file, with another one, or (where it has one) without the password.
        QCOMPARE(KdbxReader::read(db, pw).status, Status::WrongKey);
        // The xml, hex and raw files hold the same 32 bytes and would open each other's databases,
        // so the wrong file for these kinds has to be the generated one, and only that kind can
        // use raw.
        const QByteArray other = kind == "generated" ? m_keyFiles["raw"] : m_keyFiles["generated"];
        QCOMPARE(KdbxReader::read(db, pw, other).status, Status::WrongKey);
        if (withPassword)
            QCOMPARE(KdbxReader::read(db, SecretBytes(), m_keyFiles[kind]).status, Status::WrongKey);
    }

    void xmlKeyFileWithWrongHashIsRefused()
    {
        QByteArray key = m_keyFiles["xml"];
        // Skips the 6 characters of Hash=" to land on the first digit of the hash.
        const qsizetype at = key.indexOf("Hash=\"") + 6;
        // The digit changes in any case, 0 to 1 and anything else to 0, and stays a hex digit, so
        // the file is still well formed and just its hash no longer fits.
        key[at] = key[at] == '0' ? '1' : '0';
        KdbxCrypto::Digest32 out;
        QCOMPARE(KdbxReader::keyFileKey(key, out), Status::Damaged);
        // read() has to pass the key file's own status on; trying the altered file as a key would
        // end in WrongKey instead.
        QCOMPARE(KdbxReader::read(m_files["key-xml"], secret(Password), key).status, Status::Damaged);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Names the alteration that refuses() makes to the bytes. The value none matches no branch
        // there, so the file stays whole and the password alone is wrong.
        QTest::addColumn<QString>("change");
        QTest::addColumn<Status>("status");
        const QString pw = Password;
        QTest::newRow("empty file") << "v3" << pw << "empty" << Status::NotKeePass;
        QTest::newRow("a text file") << "v3" << pw << "text" << Status::NotKeePass;
        QTest::newRow("KeePass 1 signature") << "v3" << pw << "keepass1" << Status::UnsupportedVersion;
        QTest::newRow("major version 5") << "v4-aeskdf" << pw << "version5" << Status::UnsupportedVersion;
        QTest::newRow("unknown cipher") << "v4-aeskdf" << pw << "cipher" << Status::Unsupported;
        QTest::newRow("Argon2 asking for a terabyte") << "v4-argon2d-aes" << pw << "memory" << Status::TooCostly;
        QTest::newRow("wrong password, KDBX 3.1") << "v3" << "パス word 2" << "none" << Status::WrongKey;
        QTest::newRow("wrong password, KDBX 4") << "v4-aeskdf" << "パス word 2" << "none" << Status::WrongKey;
        QTest::newRow("wrong password, Argon2id") << "v4-argon2id-chacha20" << "" << "none" << Status::WrongKey;
        QTest::newRow("cut in the header, KDBX 4") << "v4-aeskdf" << pw << "cut-header" << Status::Damaged;
        QTest::newRow("cut in the blocks, KDBX 4") << "v4-argon2id-chacha20" << pw << "cut-body" << Status::Damaged;
        QTest::newRow("cut in the blocks, KDBX 3.1") << "v3" << pw << "cut-body" << Status::Damaged;
        // KDBX 4 stores a plain SHA-256 of the header besides the one that depends on the key, so
        // a changed header can be told from a wrong password.
        QTest::newRow("header changed, KDBX 4") << "v4-aeskdf" << pw << "flip-header" << Status::Damaged;
        QTest::newRow("block changed, KDBX 4 AES") << "v4-argon2d-aes" << pw << "flip-body" << Status::Damaged;
        QTest::newRow("block changed, KDBX 4 ChaCha20") << "v4-argon2d-chacha20" << pw << "flip-body" << Status::Damaged;
        QTest::newRow("block changed, KDBX 3.1") << "v3" << pw << "flip-body-early" << Status::Damaged;
    }

    void refuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, change);
        QFETCH(Status, status);
        QByteArray file = m_files[name];
        Kdbx::Header header;
        // The header is parsed while the bytes are still intact, because the changes below need
        // its size to find their place.
        QCOMPARE(Kdbx::parseHeader(file, header), Status::Ok);
        if (change == "empty") {
            file.clear();
        } else if (change == "text") {
            file = "title,user,password\n";
        } else if (change == "keepass1") {
            // Bytes 4 to 7 are the second signature, lowest byte first; KeePass 1 differs from
            // KDBX in that lowest byte.
            file[4] = char(0x65);
        } else if (change == "version5") {
            // The version follows the two signatures: the minor number in bytes 8 and 9, the major
            // in 10 and 11, low byte first.
            file[10] = 5;
        } else if (change == "cipher") {
            // The first field starts at byte 12 with one byte of type and four of size, so its
            // value begins at 17. Byte 20 is the fourth byte of the cipher's identifier.
            file[20] = char(file[20] ^ 0x40);
        } else if (change == "memory") {
            // One item of the derivation parameters: the type for a 64-bit number, a name length
            // of 1, the name M and a value length of 8. The length 10 is given because the zero
            // bytes would otherwise end the string.
            const QByteArray field("\x05\x01\x00\x00\x00M\x08\x00\x00\x00", 10);
            const qsizetype at = file.indexOf(field);
            QVERIFY(at > 0);
            // The number is stored lowest byte first, so a 1 in the sixth byte is 2 to the power
            // of 40, one tebibyte. The header's hash no longer fits either, yet the expected
            // status is TooCostly, so the cost has to be judged before that.
            file.replace(at + field.size(), 8, QByteArray("\x00\x00\x00\x00\x00\x01\x00\x00", 8));
        } else if (change == "cut-header") {
            file.truncate(header.size - 10);
        } else if (change == "cut-body") {
            file.truncate(file.size() - 100);
        } else if (change == "flip-header") {
            // The last header byte belongs to the closing field, which carries no setting, so the
            // fields still parse and the check over the whole header has to notice.
            file[header.size - 1] = char(file[header.size - 1] ^ 1);
        } else if (change == "flip-body") {
            // KDBX 4 closes with an empty block of 36 bytes, a 32-byte HMAC and a 4-byte size, so
            // 50 bytes from the end lies before it, in the last block with data.
            file[file.size() - 50] = char(file[file.size() - 50] ^ 1);
        } else if (change == "flip-body-early") {
            // In KDBX 3.1 the first 32 decrypted bytes show whether the key is right, and a change
            // there would read as WrongKey. Offset 100 is beyond them, in the content that the
            // block's hash covers.
            file[header.size + 100] = char(file[header.size + 100] ^ 1);
        }
        const KdbxReader::Result result = KdbxReader::read(file, secret(password));
        QCOMPARE(result.status, status);
        // A refused file must give no entries, not even some read before the damage was met.
        QVERIFY(result.entries.isEmpty());
    }

    void gunzip_data()
    {
        // "<KeePassFile>" 50 times, by gzip -9 -n.
        const QByteArray good = QByteArray::fromHex("1f8b0800000000000203b3f14e4d0d482c2e76cbcc49b5b319e58c72068a0300568edf398a020000");
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<qsizetype>("maxSize");
        QTest::addColumn<KdbxCrypto::Result>("result");
        QTest::newRow("whole") << good << qsizetype(1 << 20) << KdbxCrypto::Result::Ok;
        // gzip ends with 4 bytes of CRC-32 and 4 of length. Cutting 6 leaves the compressed data
        // whole and just the trailer short, which must still count as failure.
        QTest::newRow("cut") << good.first(good.size() - 6) << qsizetype(1 << 20) << KdbxCrypto::Result::Failed;
        QByteArray badCrc = good;
        // The trailer starts 8 bytes from the end, so this is the third byte of the CRC; the data
        // unpacks as before and the sum alone disagrees.
        badCrc[good.size() - 6] = char(badCrc[good.size() - 6] ^ 1);
        QTest::newRow("check sum changed") << badCrc << qsizetype(1 << 20) << KdbxCrypto::Result::Failed;
        // The text has 13 characters, 50 times over 650 bytes, which exceeds the limit of 100.
        QTest::newRow("larger than allowed") << good << qsizetype(100) << KdbxCrypto::Result::Failed;
        QTest::newRow("not gzip") << QByteArray("<KeePassFile/>") << qsizetype(1 << 20) << KdbxCrypto::Result::Failed;
    }

    void gunzip()
    {
        QFETCH(QByteArray, in);
        QFETCH(qsizetype, maxSize);
        QFETCH(KdbxCrypto::Result, result);
        KdbxCrypto::Buffer out;
        QCOMPARE(KdbxCrypto::gunzip(in, maxSize, out), result);
        // After a failure the buffer has to be empty, even when much was unpacked before the limit
        // or the bad sum was met.
        if (result == KdbxCrypto::Result::Ok)
            QCOMPARE(out.view(), QByteArray("<KeePassFile>").repeated(50));
        else
            QCOMPARE(out.size, 0);
    }

    void badXmlIsDamage_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<Status>("status");
        QTest::newRow("not closed") << QByteArray("<KeePassFile><Root><Group><Name>a</Name>") << Status::Damaged;
        QTest::newRow("another root") << QByteArray("<html/>") << Status::Damaged;
        QTest::newRow("no Root") << QByteArray("<KeePassFile><Meta/></KeePassFile>") << Status::Damaged;
        // The asterisk is not a base64 character. QByteArray::fromBase64() skips such characters
        // by default, which would turn the damage into an empty password.
        QTest::newRow("protected value not base64") << QByteArray(
            "<KeePassFile><Root><Group><Name>g</Name><Entry><String><Key>Password</Key>"
            "<Value Protected=\"True\">*</Value></String></Entry></Group></Root></KeePassFile>")
                                                    << Status::Damaged;
        QTest::newRow("well formed") << QByteArray(
            "<KeePassFile><Root><Group><Name>g</Name><Entry><String><Key>Title</Key><Value>t</Value></String>"
            "</Entry></Group></Root></KeePassFile>")
                                     << Status::Ok;
    }

    void badXmlIsDamage()
    {
        QFETCH(QByteArray, xml);
        QFETCH(Status, status);
        Kdbx::InnerStream stream;
        // Protected values are decrypted through this stream. None needs no key, so the XML can be
        // judged without a database around it.
        QCOMPARE(stream.init(Kdbx::InnerStreamId::None, {}), Status::Ok);
        QList<KdbxEntry> entries;
        QCOMPARE(Kdbx::parseXml(xml, stream, entries), status);
        // In the base64 row the damage lies inside an Entry, and that half-read entry must not
        // stay in the list.
        QCOMPARE(entries.size(), status == Status::Ok ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(KdbxReaderTest)
#include "tst_kdbxreader.moc"
