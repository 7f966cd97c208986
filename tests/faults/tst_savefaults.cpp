// Saving from the window when the files cannot be written: a full disk, a
// folder that cannot be written, files that cannot be replaced, a read-only
// file system. Each time the write-error box appears, the old file stays byte
// for byte, no temporary file is left, and once the fault is gone the next
// change is written; where only the folder is locked and the files can still
// be written, they are written in place. Needs root (it mounts a tmpfs of its own).
#include <QTabWidget>

#include "AccountBook.h"
#include "Dialogs.h"
#include "Faults.h"
#include "Fixture.h"
#include "WindowMessages.h"
#include "CoreMessages.h"

using namespace Faults;

namespace {

enum class Fault { DiskFull, FolderLocked, FilesLocked, ReadOnlyMount };

// Puts a fault on the tmpfs and takes it away again (also on an early return).
class FaultInjection {
public:
    FaultInjection(Fault kind, Tmpfs &fs, QStringList files) : m_kind(kind), m_fs(fs), m_files(std::move(files)) {}
    ~FaultInjection() { release(); }

    // false with a reason when this system cannot make the fault. Where the
    // file system has no immutable flag, bind mounts stand in for it: a file
    // that is a mount point cannot be replaced, a read-only bind mount of the
    // folder cannot be written.
    bool apply(QString *why)
    {
        bool ok = false;
        m_applied = true;
        switch (m_kind) {
        case Fault::DiskFull:
            ok = fillUp(m_fs.filePath(QStringLiteral("filler"))) >= 0;
            break;
        case Fault::FolderLocked:
            ok = setImmutable(m_fs.path(), true) || (unsupported() && bindOver({m_fs.path()}, true));
            break;
        case Fault::FilesLocked:
            ok = true;
            for (const QString &f : m_files)
                ok = ok && setImmutable(f, true);
            ok = ok || (unsupported() && bindOver(m_files, false));
            break;
        case Fault::ReadOnlyMount:
            ok = m_fs.setReadOnly(true);
            break;
        }
        if (!ok)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return ok;
    }

    void release()
    {
        if (!m_applied)
            return;
        m_applied = false;
        for (const QString &m : m_mounts)
            ::umount2(path8(m).constData(), MNT_DETACH);
        m_mounts.clear();
        switch (m_kind) {
        case Fault::DiskFull:
            QFile::remove(m_fs.filePath(QStringLiteral("filler")));
            break;
        case Fault::FolderLocked:
            setImmutable(m_fs.path(), false);
            break;
        case Fault::FilesLocked:
            for (const QString &f : m_files)
                setImmutable(f, false);
            break;
        case Fault::ReadOnlyMount:
            m_fs.setReadOnly(false);
            break;
        }
    }

private:
    static bool unsupported() { return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL; }

    bool bindOver(const QStringList &paths, bool readOnly)
    {
        for (const QString &p : paths) {
            const QByteArray path = path8(p);
            if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
                return false;
            m_mounts << p;
            if (readOnly && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return false;
        }
        return true;
    }

    Fault m_kind;
    Tmpfs &m_fs;
    QStringList m_files;
    QStringList m_mounts;
    bool m_applied = false;
};

// Edits the name of row 1 of tab 1 on the settings page and saves it, which
// writes the account file at once.
void saveName(MainWindow *w, const QByteArray &name)
{
    Tabs(w)->setCurrentIndex(0);
    gridOf(w, 1)->setCurrentRow(1);
    Tabs(w)->setCurrentIndex(SettingsTab);
    QVERIFY(inSettings(w));
    edit(w, "accessEdit")->setBytes(name);
    button(w, "saveButton")->click();
}

void verifyOneWriteErrorBox(const QString &fileName)
{
    const auto boxes = Dialogs::Seams::takeShownBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, CoreMessages::fileUnwritable(fileName));
    QCOMPARE(boxes[0].caption, QString::fromUtf8("確認"));
    QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
}

}  // namespace

Q_DECLARE_METATYPE(Fault)

class TstSaveFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { LineFile::setWriteErrorHandler({}); }

    void saveUnderFault_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("full disk") << Fault::DiskFull;
        QTest::newRow("folder cannot be written") << Fault::FolderLocked;
        QTest::newRow("files cannot be replaced") << Fault::FilesLocked;
        QTest::newRow("read-only file system") << Fault::ReadOnlyMount;
    }

    void saveUnderFault()
    {
        QFETCH(Fault, fault);
        if (!isRoot())
            QSKIP("needs root: mounts a small tmpfs and sets the immutable flag");
        Tmpfs fs("256k");
        if (!fs.mounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + fs.error()));

        WindowFixture f;
        f.ini = fs.filePath(QStringLiteral("vorpass.ini"));
        f.sec = fs.filePath(QStringLiteral("vorpass.sec"));
        {
            auto store = SectionStore::create(f.sec);
            const QList<AccountEntry> rows = {AccountEntry{"bank", "u1", "pw1", "https://bank.example/"},
                                     AccountEntry{"shop", "u2", "pw2", ""}};
            for (int r = 1; r <= rows.size(); ++r)
                storeAccountRow(*store, 0, rows, r);
        }
        installWriteErrorBox();
        MainWindow *w = f.startOpen();
        QVERIFY(w->accountViewOpen());
        QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
        const QStringList entries = folderEntries(fs.path());

        // 1. A change saved under the fault.
        const QByteArray oldSec = readBytes(f.sec);
        FaultInjection faultOn(fault, fs, {f.ini, f.sec});
        QString why;
        if (!faultOn.apply(&why))
            QSKIP(qPrintable(QStringLiteral("this file system cannot make the fault: ") + why));
        // A folder that cannot be written while its files can: the file is
        // written in place instead, every byte checked.
        const bool inPlace = fault == Fault::FolderLocked && ::access(path8(f.sec).constData(), W_OK) == 0;
        saveName(w, "changed under the fault");
        if (inPlace) {
            QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
            QCOMPARE(f.value(f.sec, "A1", "Name"), QByteArray("changed under the fault"));
            QCOMPARE(folderEntries(fs.path()), entries);
        } else {
            verifyOneWriteErrorBox(f.sec);
            QCOMPARE(readBytes(f.sec), oldSec);
        }

        // 2. The fault gone, the next change is written.
        faultOn.release();
        QCOMPARE(folderEntries(fs.path()), entries);
        saveName(w, "changed after");
        QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
        QCOMPARE(f.value(f.sec, "A1", "Name"), QByteArray("changed after"));
        QCOMPARE(f.value(f.sec, "A2", "Name"), QByteArray("shop"));

        // 3. The close writes the layout into the configuration file: under
        // the fault both files stay as they were.
        const QByteArray oldIni = readBytes(f.ini);
        const QByteArray newSec = readBytes(f.sec);
        const QStringList entriesBeforeClose = folderEntries(fs.path());
        FaultInjection faultAtClose(fault, fs, {f.ini, f.sec});
        QVERIFY2(faultAtClose.apply(&why), qPrintable(why));
        w->close();
        if (inPlace) {
            QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
            QVERIFY(!w->isVisible());
            QVERIFY(readBytes(f.ini) != oldIni);
            QVERIFY(f.value(f.ini, "Config", "Main") != "<none>");
        } else {
            // The close is refused, naming the file: the program stays with
            // the session's changes, and both files are as they were.
            const auto boxes = Dialogs::Seams::takeShownBoxes();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, WindowMessages::closeRefused({f.ini}));
            QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
            QVERIFY(w->isVisible());
            QVERIFY(w->storesOpen());
            QCOMPARE(readBytes(f.ini), oldIni);
        }
        QCOMPARE(readBytes(f.sec), newSec);
        faultAtClose.release();
        QCOMPARE(folderEntries(fs.path()), entriesBeforeClose);
        if (!inPlace) {
            // Room made again, the same close writes and ends.
            w->close();
            QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
            QVERIFY(!w->isVisible());
            QVERIFY(f.value(f.ini, "Config", "Main") != "<none>");
            QCOMPARE(readBytes(f.sec), newSec);
        }
        f.close();
    }
};

QTEST_MAIN(TstSaveFaults)
#include "tst_savefaults.moc"
