// The starter's free and realloc: once the wipe is on, a block freed or
// moved comes back wiped, also one freed by a library the window part
// brings, which is bound to the part's libraries first.
#include <QFileInfo>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ProcessGuard.h"
#include "ProgramPart.h"
#include "freedmemory/FreedBytes.h"

using FreedBytes::countFill;
using FreedBytes::escape;

// The test part's library finds the part's definition first when the part is
// bound to its own libraries first, this one otherwise.
extern "C" __attribute__((visibility("default"))) int vorpassBindingProbe() { return 0; }

class TestFreedMemory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The probe sees what a free leaves while the wipe is off, unless the
        // C library itself fills freed blocks (its perturb setting).
        if (FreedBytes::leftAfterFree(200) <= 0) QSKIP("freed blocks come back changed even without the wipe");
        Platform::wipeFreedMemoryFromNow();
    }

    void freeWipes_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 100;
        QTest::newRow("a page") << 4000;
        QTest::newRow("large, below the mapped blocks") << 60000;
    }
    void freeWipes()
    {
        QFETCH(int, size);
        const int left = FreedBytes::leftAfterFree(std::size_t(size));
        if (left < 0) QSKIP("the allocator handed out another block");
        QCOMPARE(left, 0);
    }

    void reallocMovesAndWipes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("small to past memset's 2 KiB") << 40 << 5000;
        QTest::newRow("a page to more") << 4000 << 9000;
    }
    void reallocMovesAndWipes()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        auto *block = static_cast<unsigned char *>(std::malloc(std::size_t(from)));
        std::memset(block, 'S', std::size_t(from));
        escape(block);
        const std::uintptr_t address = FreedBytes::addressOf(block);
        auto *moved = static_cast<unsigned char *>(std::realloc(block, std::size_t(to)));
        QVERIFY(moved);
        QCOMPARE(countFill(moved, moved + from), from);
        auto *again = static_cast<unsigned char *>(std::malloc(std::size_t(from)));
        escape(again);
        const bool same = FreedBytes::addressOf(again) == address;
        const int left = same ? countFill(again + 32, again + from) : -1;
        std::free(again);
        std::free(moved);
        if (!same) QSKIP("the allocator handed out another block");
        QCOMPARE(left, 0);
    }

    // The end a shrinking realloc gives back is wiped; the kept bytes stay.
    void reallocShrinks()
    {
        auto *block = static_cast<unsigned char *>(std::malloc(5000));
        std::memset(block, 'S', 5000);
        escape(block);
        const std::uintptr_t address = FreedBytes::addressOf(block);
        auto *kept = static_cast<unsigned char *>(std::realloc(block, 100));
        QCOMPARE(FreedBytes::addressOf(kept), address);
        QCOMPARE(countFill(kept, kept + 100), 100);
        // Past the kept block's end and the given-back block's header and links.
        const int left = countFill(kept + 160, kept + 4992);
        std::free(kept);
        QCOMPARE(left, 0);
    }

    void reallocEdges()
    {
        void *block = std::realloc(nullptr, 10);
        QVERIFY(block);
        std::memset(block, 'S', 10);
        escape(block);
        QCOMPARE(std::realloc(block, 0), nullptr);
    }

    void partLibrariesFreeThroughTheWipe_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 200;
        QTest::newRow("a page") << 4000;
    }
    void partLibrariesFreeThroughTheWipe()
    {
        QFETCH(int, size);
        using Probe = int (*)(int, int *);
        std::string errors;
        auto probe = reinterpret_cast<Probe>(
            Platform::loadProgramPart(nullptr, "libtst_freedmemory_part.so", "", "probePart", &errors));
        QVERIFY2(probe, errors.c_str());
        int boundToPart = -1;
        const int left = probe(size, &boundToPart);
        // Bound to its own libraries first (the quicker load) unless
        // something is put in ahead of the libraries.
        if (qEnvironmentVariableIsEmpty("LD_PRELOAD") && QFileInfo(QStringLiteral("/etc/ld.so.preload")).size() == 0)
            QCOMPARE(boundToPart, 1);
        if (left < 0) QSKIP("the allocator handed out another block");
        QCOMPARE(left, 0);
    }
};

QTEST_APPLESS_MAIN(TestFreedMemory)
#include "tst_freedmemory.moc"
