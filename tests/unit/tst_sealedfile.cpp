// The sealed account file: what the reader makes of right, wrong, cut and
// changed files, the round trip, and what the sealed bytes must not show.
#include "SealedFile.h"

#include <QRandomGenerator>
#include <QtTest>

using Status = SealedFile::Status;
// Puts Status into QVariant's type system, which the Status columns of open_data and the matching
// QFETCH calls in open need.
Q_DECLARE_METATYPE(SealedFile::Status)

namespace {
// An account file's text as the store writes it (code page 932, CR LF).
const QByteArray AccountText = QByteArray("[A]\r\n1=")
    + QByteArray::fromHex("82dd82b882d98be28d73")  // みずほ銀行
    + ",taro.yamada@example.co.jp,Kx9-Secret-Pass,https://bank.example.jp/\r\n"
      "[B]\r\n1=Mail,hanako42,Another-Long-Pass-77,\r\n";
// The password behind m_sealed and the hex file in fileSealedElsewhereOpens. noPlainTextInFile
// also searches the sealed bytes for it, so changing it here breaks the stored hex file.
const QByteArray Password = "correct horse";

// Offsets of the header's fields.
constexpr qsizetype VersionAt = 8, KdfAt = 9, OpsAt = 10, MemAt = 14, SaltAt = 18, NonceAt = 34;

// Takes its bytes by value: the write detaches the copy, so a table row can damage m_sealed's
// content without touching m_sealed itself. flipped relies on the same.
QByteArray withByte(QByteArray bytes, qsizetype at, char value)
{
    bytes[at] = value;
    return bytes;
}

// XORs one byte with the mask, by default its lowest bit. A field with bounds needs a mask that
// keeps it in range: an opslimit byte of 1 becomes 0 under 0x01 but 3 under 0x02.
QByteArray flipped(const QByteArray &bytes, qsizetype at, char mask = 0x01)
{
    return withByte(bytes, at, char(bytes.at(at) ^ mask));
}

// Writes the value least significant byte first, as the header stores its costs. For example 2u <<
// 20 goes in as 00 00 20 00.
QByteArray withUint32(QByteArray bytes, qsizetype at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
    return bytes;
}

SecretBytes secret(const QByteArray &bytes)
{
    return SecretBytes::fromBytes(bytes);
}
}  // namespace

// The tests share m_sealed, which is sealed once and then only read. They seal at the least cost
// to stay quick; defaultParams alone pays for the full one.
class TestSealedFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void open_data();
    void open();
    void roundTrip_data();
    void roundTrip();
    void sealsDiffer();
    void sealAgainWithTheOpeningKey();
    void noPlainTextInFile();
    void refusesToSealWithCostOutOfBounds();
    void fileSealedElsewhereOpens();
    void defaultParams();
    void secretBytes();

private:
    QByteArray m_sealed;  // AccountText under Password, the least cost
};

// SealedFile::init has to succeed before anything is sealed. A failure here makes Qt Test run none
// of the test functions, so the others can count on m_sealed being filled. The size check also
// proves that the text is neither padded nor compressed.
void TestSealedFile::initTestCase()
{
    QVERIFY(SealedFile::init());
    m_sealed = SealedFile::seal(AccountText, secret(Password), KdfParams::minimal());
    QCOMPARE(m_sealed.size(), SealedFile::HeaderSize + AccountText.size() + SealedFile::TagSize);
}

void TestSealedFile::open_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("password");
    // readHeader's verdict, then open's (they differ only past the header).
    QTest::addColumn<Status>("headerStatus");
    QTest::addColumn<Status>("status");

    const QByteArray &f = m_sealed;
    const qsizetype header = SealedFile::HeaderSize, tag = SealedFile::TagSize;
    const qsizetype body = f.size() - header - tag;
    const Status ok = Status::Ok, wrong = Status::WrongPasswordOrDamaged, cut = Status::Truncated,
                 bad = Status::BadHeader;

    QTest::newRow("right password") << f << Password << ok << ok;
    QTest::newRow("wrong password") << f << QByteArray("correct horsE") << ok << wrong;
    QTest::newRow("empty password") << f << QByteArray() << ok << wrong;
    QTest::newRow("zero-length file") << QByteArray() << Password << Status::Empty << Status::Empty;
    QTest::newRow("plain account file") << AccountText << Password << Status::NotSealed << Status::NotSealed;
    QTest::newRow("one byte not of the magic") << QByteArray("[") << Password << Status::NotSealed
                                               << Status::NotSealed;
    QTest::newRow("magic changed") << flipped(f, 3) << Password << Status::NotSealed << Status::NotSealed;

    // Cut at every place that matters.
    for (const qsizetype size : {qsizetype(1), qsizetype(7), qsizetype(8), qsizetype(9), header - 1, header,
                                 header + tag - 1}) {
        QTest::addRow("cut to %lld bytes", qlonglong(size)) << f.left(size) << Password << cut << cut;
    }
    // The header records the text's length: a cut or an extension anywhere
    // is told apart from a wrong password, before any key is derived.
    QTest::newRow("cut inside the text") << f.left(header + body / 2 + tag) << Password << cut << cut;
    QTest::newRow("last byte cut") << f.chopped(1) << Password << cut << cut;
    QTest::newRow("a byte added") << f + '\0' << Password << Status::Extended << Status::Extended;
    QTest::newRow("a block added") << f + f.right(64) << Password << Status::Extended << Status::Extended;
    // A recorded length changed to fit a cut file: the header's authentication fails.
    QByteArray shorter = f.chopped(5);
    shorter[SealedFile::HeaderSizeV1] = char(shorter[SealedFile::HeaderSizeV1] - 5);
    QTest::newRow("cut, length changed to fit") << shorter << Password << ok << wrong;

    QTest::newRow("version 3") << withByte(f, VersionAt, 3) << Password << Status::UnknownVersion
                               << Status::UnknownVersion;
    QTest::newRow("version 0, cut short") << withByte(f, VersionAt, 0).left(12) << Password
                                          << Status::UnknownVersion << Status::UnknownVersion;
    QTest::newRow("unknown key derivation") << withByte(f, KdfAt, 2) << Password << bad << bad;

    // Costs a hostile header may ask for: refused before anything is derived
    // (deriving them would take gigabytes or minutes, far past the test's time).
    QTest::newRow("opslimit 0") << withUint32(f, OpsAt, 0) << Password << bad << bad;
    QTest::newRow("opslimit 2^32-1") << withUint32(f, OpsAt, 0xFFFFFFFFu) << Password << bad << bad;
    QTest::newRow("memlimit 4 TiB") << withUint32(f, MemAt, 0xFFFFFFFFu) << Password << bad << bad;
    QTest::newRow("memlimit 2 GiB") << withUint32(f, MemAt, 2u << 20) << Password << bad << bad;
    QTest::newRow("memlimit under the least") << withUint32(f, MemAt, 7) << Password << bad << bad;
    QTest::newRow("each in bounds, together too much")
        << withUint32(withUint32(f, OpsAt, SealedFile::MaxOpsLimit), MemAt, SealedFile::MaxMemLimitKiB)
        << Password << bad << bad;

    // One changed bit anywhere the header allows: the authentication fails.
    QTest::newRow("opslimit changed, in bounds") << flipped(f, OpsAt, 0x02) << Password << ok << wrong;
    QTest::newRow("memlimit changed, in bounds") << flipped(f, MemAt) << Password << ok << wrong;
    QTest::newRow("salt changed") << flipped(f, SaltAt + 5) << Password << ok << wrong;
    QTest::newRow("nonce changed") << flipped(f, NonceAt + 23) << Password << ok << wrong;
    QTest::newRow("first text byte changed") << flipped(f, header) << Password << ok << wrong;
    QTest::newRow("middle text byte changed") << flipped(f, header + body / 2, char(0x80)) << Password << ok
                                              << wrong;
    QTest::newRow("tag changed") << flipped(f, f.size() - 1) << Password << ok << wrong;
}

// Checks both entry points on the same bytes, readHeader without the password and open with it. On
// anything but Ok, the result must carry neither text nor key.
void TestSealedFile::open()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, password);
    QFETCH(Status, headerStatus);
    QFETCH(Status, status);

    QCOMPARE(SealedFile::readHeader(file).status, headerStatus);
    const SealedFile::OpenResult result = SealedFile::open(file, secret(password));
    QCOMPARE(result.status, status);
    if (status == Status::Ok) {
        QCOMPARE(result.text.view(), QByteArrayView(AccountText));
        QVERIFY(result.key.isValid());
    } else {
        // Nothing half-opened comes back.
        QVERIFY(result.text.isEmpty());
        QVERIFY(!result.key.isValid());
    }
}

void TestSealedFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("text");
    QByteArray large(100 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same 100 KB on every run, so a failure can be repeated.
    QRandomGenerator generator(31);
    for (char &c : large)
        c = char(generator.bounded(256));  // NUL bytes included
    // Seals to header plus tag and nothing between. That is one byte more than the longest
    // Truncated case in open_data, and it must open as Ok with an empty text.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("account text") << AccountText;
    QTest::newRow("100 KB of any bytes") << large;
}

void TestSealedFile::roundTrip()
{
    QFETCH(QByteArray, text);
    const QByteArray file = SealedFile::seal(text, secret(Password), KdfParams::minimal());
    QCOMPARE(file.size(), SealedFile::HeaderSize + text.size() + SealedFile::TagSize);
    const SealedFile::OpenResult result = SealedFile::open(file, secret(Password));
    QCOMPARE(result.status, Status::Ok);
    QCOMPARE(result.text.size(), text.size());
    QVERIFY(result.text.view() == QByteArrayView(text));
}

// Same text, password and cost, yet salt, nonce and everything behind the header must differ
// between two seals. Equal parts would mean that the random values were not drawn anew.
void TestSealedFile::sealsDiffer()
{
    const QByteArray again = SealedFile::seal(AccountText, secret(Password), KdfParams::minimal());
    QCOMPARE(again.size(), m_sealed.size());
    QVERIFY(again.mid(SaltAt, SealedFile::SaltSize) != m_sealed.mid(SaltAt, SealedFile::SaltSize));
    QVERIFY(again.mid(NonceAt, SealedFile::NonceSize) != m_sealed.mid(NonceAt, SealedFile::NonceSize));
    QVERIFY(again.mid(SealedFile::HeaderSize) != m_sealed.mid(SealedFile::HeaderSize));
}

void TestSealedFile::sealAgainWithTheOpeningKey()
{
    // A save after the login seals with the key the login derived: the same
    // salt and cost, a fresh nonce, and the password still opens it.
    SealedFile::OpenResult opened = SealedFile::open(m_sealed, secret(Password));
    QCOMPARE(opened.status, Status::Ok);
    const QByteArray changed = AccountText + "[C]\r\n1=New,row,Pass,\r\n";
    const QByteArray resealed = SealedFile::seal(changed, opened.key);
    // The first 34 bytes are magic, version, key derivation, both costs and the salt. They must
    // stay as they were, because the reused key belongs to exactly this salt and cost.
    QCOMPARE(resealed.left(NonceAt), m_sealed.left(NonceAt));
    // With key and salt unchanged, the nonce is what keeps two saves apart, so each seal needs a
    // new one.
    QVERIFY(resealed.mid(NonceAt, SealedFile::NonceSize) != m_sealed.mid(NonceAt, SealedFile::NonceSize));
    const SealedFile::OpenResult reopened = SealedFile::open(resealed, secret(Password));
    QCOMPARE(reopened.status, Status::Ok);
    QVERIFY(reopened.text.view() == QByteArrayView(changed));
    QCOMPARE(SealedFile::open(resealed, secret("other")).status, Status::WrongPasswordOrDamaged);
}

void TestSealedFile::noPlainTextInFile()
{
    // Neither a field of the text nor the password, in bytes or UTF-16.
    const QList<QByteArray> secrets{"taro.yamada", "Kx9-Secret", "hanako42", "Another-Long", "bank.example",
                                    QByteArray::fromHex("82dd82b882d9"), Password};
    for (const QByteArray &s : secrets) {
        QVERIFY2(!m_sealed.contains(s), s.constData());
        const QString text = QString::fromLatin1(s);
        // fromLatin1 widens each byte to one 16-bit unit, so the search pattern is twice as long:
        // "ta" is looked for as 74 00 61 00 on a little-endian machine.
        const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QVERIFY2(!m_sealed.contains(utf16), s.constData());
    }
}

void TestSealedFile::refusesToSealWithCostOutOfBounds()
{
    // A file this program would refuse to open is never written.
    QVERIFY(SealedFile::seal(AccountText, secret(Password), {1, SealedFile::MaxMemLimitKiB + 1}).isEmpty());
    // The parameters are opslimit, then memlimit in KiB. A refusal shows as an empty array from
    // seal and as an invalid key from newKey.
    QVERIFY(SealedFile::seal(AccountText, secret(Password), {0, 64}).isEmpty());
    QVERIFY(!SealedFile::newKey(secret(Password), {SealedFile::MaxOpsLimit + 1, 64}).isValid());
}

void TestSealedFile::fileSealedElsewhereOpens()
{
    // Sealed once by this program on Linux (least cost, password "correct
    // horse"): every build, the Windows one too, must still open it.
    const QByteArray file = QByteArray::fromHex(
        "564f5250454e431a01010100000008000000dc5fdf5555239fcc5e3b760e9ee0b6798c52c9c3ab886683493a8f405a32d4f3"
        "da01ff0cb3283987672adda9ea91a6dc5c1a75585a36301cde136220533a0cb75e568a718e18bea1f9c30df99c0dd67c03c4");
    const SealedFile::OpenResult result = SealedFile::open(file, secret(Password));
    QCOMPARE(result.status, Status::Ok);
    QCOMPARE(result.text.view(), QByteArrayView("[A]\r\n1=Shop,user,Pass-1,\r\n"));
    // That first format has no recorded length: a cut is a wrong password there.
    QCOMPARE(SealedFile::readHeader(file).header.size(), SealedFile::HeaderSizeV1);
    QCOMPARE(SealedFile::open(file.chopped(1), secret(Password)).status, Status::WrongPasswordOrDamaged);
    // The key it opened with seals the next save in the newer format.
    const QByteArray resealed = SealedFile::seal("[A]\r\n", result.key);
    QCOMPARE(int(uchar(resealed[VersionAt])), int(SealedFile::FormatVersion));
    QCOMPARE(SealedFile::open(resealed, secret(Password)).status, Status::Ok);
}

void TestSealedFile::defaultParams()
{
    // The cost the program seals with (about 0.5 s here), written where the
    // layout says, and opened.
    const KdfParams defaults = KdfParams::defaults();
    QVERIFY(defaults.inBounds());
    const QByteArray file = SealedFile::seal(AccountText, secret(Password));
    QCOMPARE(file.left(8), QByteArray("VORPENC\x1a"));
    QCOMPARE(file.at(VersionAt), char(2));
    QCOMPARE(file.at(KdfAt), char(1));
    // The text's length after the nonce, little-endian.
    QByteArray length(8, '\0');
    for (int i = 0; i < 8; ++i) length[i] = char(quint64(AccountText.size()) >> (8 * i));
    QCOMPARE(file.mid(SealedFile::HeaderSizeV1, 8), length);
    QCOMPARE(file.mid(OpsAt, 4), QByteArray::fromHex("03000000"));
    QCOMPARE(file.mid(MemAt, 4), QByteArray::fromHex("00000400"));  // 256 MiB in KiB
    const SealedFile::HeaderResult header = SealedFile::readHeader(file);
    QCOMPARE(header.status, Status::Ok);
    QCOMPARE(header.header.params, defaults);
    const SealedFile::OpenResult result = SealedFile::open(file, secret(Password));
    QCOMPARE(result.status, Status::Ok);
    QVERIFY(result.text.view() == QByteArrayView(AccountText));
}

void TestSealedFile::secretBytes()
{
    SecretBytes a = SecretBytes::fromUtf8(u"パスワード");
    QCOMPARE(a.view(), QByteArrayView(QStringLiteral("パスワード").toUtf8()));
    SecretBytes b = std::move(a);
    // Reads the moved-from object on purpose: a move must leave no second copy of the secret
    // behind.
    QVERIFY(a.isEmpty());
    // Five katakana at three UTF-8 bytes each.
    QCOMPARE(b.size(), qsizetype(15));
    SecretBytes zeros(4);
    QCOMPARE(zeros.view(), QByteArrayView(QByteArray(4, '\0')));
    b.clear();
    QVERIFY(b.isEmpty());
    QByteArray copy = "plain";
    SealedFile::wipe(copy);
    QVERIFY(copy.isEmpty());
}

QTEST_GUILESS_MAIN(TestSealedFile)
#include "tst_sealedfile.moc"
