// Scrambled values and the generator behind them.
#include "SectionStore.h"
#include "Util.h"

#include <QtTest>

#include <memory>

namespace {

// 14 double-byte characters: あいうえおかきくけこさしすせ in code page 932.
QByteArray fourteenKana()
{
    QByteArray s;
    for (unsigned char trail : {0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xA9, 0xAB, 0xAD, 0xAF, 0xB1, 0xB3, 0xB5, 0xB7, 0xB9}) {
        s += char(0x82);
        s += char(trail);
    }
    return s;
}

std::unique_ptr<SectionStore> newStore()
{
    auto store = SectionStore::create(QString());
    store->writeOnDestroy = false;
    return store;
}

// The tick count the next writeScrambled starts from.
void fixTick(uint32_t tick)
{
    setTickSourceForTests([tick] { return tick; });
}

QByteArray scramble(const QByteArray &value, uint32_t tick)
{
    fixTick(tick);
    auto store = newStore();
    store->writeScrambled("Config", "pPass", value);
    return store->readString("Config", "pPass", "");
}

struct ReadResult {
    QByteArray value;
    uint32_t seed;
};

ReadResult unscramble(const QByteArray &raw)
{
    auto store = newStore();
    store->writeString("A1", "Pass", raw);
    store->randomSeed = 12345;
    const QByteArray value = store->readScrambled("A1", "Pass");
    return {value, store->randomSeed};
}

}  // namespace

class TestScramble : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setTickSourceForTests({}); }
    void roundTrip_data();
    void roundTrip();
    void textFormat();
    void knownTexts_data();
    void knownTexts();
    void longValueKeepsFirst28Bytes();
    void sameTickSameText();
    void tolerantReading_data();
    void tolerantReading();
    void missingKey();
    void fullPeriod();
};

void TestScramble::roundTrip_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<uint>("tick");
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("one byte") << QByteArray("a") << 1u;
    QTest::newRow("odd length") << QByteArray("abcde") << 0xFFFFFFFFu;
    QTest::newRow("spaces kept") << QByteArray(" pa ss ") << 777u;
    QTest::newRow("28 bytes") << QByteArray("0123456789abcdefghijklmnopqr") << 123456789u;
    QTest::newRow("14 double-byte chars") << fourteenKana() << 0x80000000u;
    QTest::newRow("high bytes") << QByteArray("\xff\x01\xfe\x80") << 42u;
}

// Every text reads back to its value, and leaves the generator where the write left it.
void TestScramble::roundTrip()
{
    QFETCH(QByteArray, value);
    QFETCH(uint, tick);
    fixTick(tick);
    auto store = newStore();
    store->writeScrambled("A1", "Pass", value);
    const uint32_t seedAfterWrite = store->randomSeed;
    store->randomSeed = 0;
    QCOMPARE(store->readScrambled("a1", "PASS"), value);
    QCOMPARE(store->randomSeed, seedAfterWrite);
}

// 15 plain decimal numbers of 16 bits joined by "x"; the header holds the
// length and the state after 128 steps from the tick.
void TestScramble::textFormat()
{
    const uint32_t tick = 0xDEADBEEF;
    const QByteArray value("abc");
    const QByteArray text = scramble(value, tick);
    const QList<QByteArray> numbers = text.split('x');
    QCOMPARE(numbers.size(), 15);
    for (const QByteArray &n : numbers) {
        QVERIFY2(!n.isEmpty() && (n == "0" || n[0] != '0'), n.constData());
        bool ok = false;
        const uint v = n.toUInt(&ok);
        QVERIFY(ok && v <= 0xFFFF && QByteArray::number(v) == n);
    }
    const uint32_t header = numbers[0].toUInt();
    QCOMPARE(header & 0x1F, uint32_t(value.size()));

    uint32_t state = tick;
    for (int i = 0; i < 128; ++i)
        state = state * SectionStore::Multiplier + SectionStore::Addend;
    QCOMPARE(header & 0xFFE0, state & 0xFFE0);

    // Group 0 carries "ab" under the first step from S0; group 1 carries "c" and a filler byte.
    state = header & 0xFFE0;
    state = state * SectionStore::Multiplier + SectionStore::Addend;
    QCOMPARE((numbers[1].toUInt() ^ (state >> 12)) & 0xFFFF, uint32_t('a' | ('b' << 8)));
    state = state * SectionStore::Multiplier + SectionStore::Addend;
    QCOMPARE((numbers[2].toUInt() ^ (state >> 12)) & 0xFF, uint32_t('c'));
}

// Texts pinned as files hold them (filler bytes included), as the write
// stores them and as scrambledText gives them, with the generator left where
// the write leaves it.
void TestScramble::knownTexts_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<uint>("tick");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("seedAfter");
    QTest::newRow("short") << QByteArray("abc") << 0xDEADBEEFu
                           << QByteArray("36707x15622x56631x14644x39568x65068x7168x30630x9954x31830x24515x6100x15730x4550x11531")
                           << 1714282318u;
    QTest::newRow("empty") << QByteArray() << 7u
                           << QByteArray("128x16404x43596x43488x43579x56168x62344x34281x23569x57508x18605x27344x52191x21521x47117")
                           << 3082806126u;
    QTest::newRow("28 bytes") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\") << 123456u
                              << QByteArray("13532x49443x572x44535x57152x51337x5581x23538x47693x29947x34942x53496x22162x1149x62237")
                              << 989097390u;
    QTest::newRow("code page 932") << QByteArray("\x82\xA0\x82\xA2pass word!") << 0u
                                   << QByteArray("53902x19720x23187x29047x3411x55317x20241x13019x39645x32268x37645x7879x38915x46856x51025")
                                   << 1860429166u;
}

void TestScramble::knownTexts()
{
    QFETCH(QByteArray, value);
    QFETCH(uint, tick);
    QFETCH(QByteArray, text);
    QFETCH(uint, seedAfter);
    fixTick(tick);
    auto store = newStore();
    store->writeScrambled("A1", "Pass", value);
    QCOMPARE(store->readString("A1", "Pass", ""), text);
    QCOMPARE(store->randomSeed, seedAfter);
    uint32_t seed = tick;
    QCOMPARE(SectionStore::scrambledText(value, seed), text);
    QCOMPARE(seed, seedAfter);
}

void TestScramble::longValueKeepsFirst28Bytes()
{
    const QByteArray value("0123456789abcdefghijklmnopqrSTUVWXYZ");
    const QByteArray text = scramble(value, 99);
    QCOMPARE(text.split('x').front().toUInt() & 0x1F, 28u);
    QCOMPARE(unscramble(text).value, value.left(28));
}

void TestScramble::sameTickSameText()
{
    QCOMPARE(scramble("secret", 5000), scramble("secret", 5000));
    QVERIFY(scramble("secret", 5000) != scramble("secret", 5001));
    QVERIFY(scramble("", 5000) != scramble("", 6000));
}

// A text decodes to exactly L bytes however it was damaged; what a group
// cannot supply comes back as '?'.
void TestScramble::tolerantReading_data()
{
    const QByteArray value("0123456789abcdefghijklmnopqr");  // 28 bytes, 14 groups
    const QByteArray text = scramble(value, 31337);
    const QList<QByteArray> parts = text.split('x');
    auto groups = [&](int n) { return parts.mid(0, n + 1).join('x'); };

    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("intact") << text << value;
    QTest::newRow("leading spaces and tabs") << (" \t " + text) << value;
    QTest::newRow("spaces after x") << groups(14).replace("x", "x  ") << value;
    QTest::newRow("cut after 5 groups") << groups(5) << (value.left(10) + QByteArray(18, '?'));
    QTest::newRow("header only") << groups(0) << QByteArray(28, '?');
    QTest::newRow("upper-case X") << QByteArray(text).replace('x', 'X') << QByteArray(28, '?');
    // Header claims 31 bytes; 14 groups can hold 28.
    QByteArray longHeader = QByteArray::number(parts[0].toUInt() | 31) + text.mid(parts[0].size());
    QTest::newRow("length 31") << longHeader << (value + "???");
    QTest::newRow("more than 17 groups") << (text + "x1x2x3x4x5") << value;
    // The 14th "x" lies behind byte 254, so only 13 groups are read.
    QByteArray padded = groups(13) + QByteArray(254, ' ') + "x" + parts[14];
    QTest::newRow("longer than 254 bytes") << padded << (value.left(26) + "??");
    QTest::newRow("not a number") << QByteArray("abc") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestScramble::tolerantReading()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, expected);
    const ReadResult first = unscramble(raw);
    QCOMPARE(first.value, expected);
    QCOMPARE(unscramble(raw).value, first.value);  // the same for every read
}

void TestScramble::missingKey()
{
    auto store = newStore();
    store->randomSeed = 777;
    QCOMPARE(store->readScrambled("Config", "pPass"), QByteArray());
    QCOMPARE(store->randomSeed, 0u);
    QCOMPARE(unscramble("junk").seed, 0u);

    // Each group read costs one step, and groups behind the 17th are not read.
    const QByteArray text = scramble("abc", 1);
    const uint32_t seed17 = unscramble(text + "x0x0x0").seed;
    QCOMPARE(unscramble(text + "x0x0x0x0x0").seed, seed17);
    QVERIFY(unscramble(text + "x0x0").seed != seed17);
}

// Full period modulo 2^32 by Hull and Dobell: the addend is odd (coprime to
// 2^32) and multiplier - 1 is divisible by 4 (and so by 2, the only prime
// factor of 2^32).
void TestScramble::fullPeriod()
{
    static_assert(SectionStore::Addend % 2 == 1);
    static_assert((SectionStore::Multiplier - 1) % 4 == 0);

    // The same conditions give the low 16 bits of the state, an LCG modulo
    // 2^16 of its own, the full period of 65536: check that one by walking it.
    auto store = newStore();
    store->randomSeed = 0x12340000;
    const uint32_t start = store->randomSeed & 0xFFFF;
    uint32_t period = 0;
    do {
        const uint32_t r = store->nextRandom();
        QCOMPARE(r, store->randomSeed >> 12);
        ++period;
    } while ((store->randomSeed & 0xFFFF) != start && period <= 70000);
    QCOMPARE(period, 65536u);
}

QTEST_GUILESS_MAIN(TestScramble)
#include "tst_scramble.moc"
