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

using namespace Faults;

namespace {

enum class Fault { DiskFull, FolderLocked, FilesLocked, ReadOnlyMount };

// Puts a fault on the tmpfs and takes it away again (also on an early return).
class TFault {
public:
    TFault(Fault kind, TTmpfs &fs, QStringList files) : FKind(kind), FFs(fs), FFiles(std::move(files)) {}
    ~TFault() { Release(); }

    // false with a reason when this system cannot make the fault. Where the
    // file system has no immutable flag, bind mounts stand in for it: a file
    // that is a mount point cannot be replaced, a read-only bind mount of the
    // folder cannot be written.
    bool Apply(QString *why)
    {
        bool ok = false;
        FApplied = true;
        switch (FKind) {
        case Fault::DiskFull:
            ok = FillUp(FFs.FilePath(QStringLiteral("filler"))) >= 0;
            break;
        case Fault::FolderLocked:
            ok = SetImmutable(FFs.Path(), true) || (Unsupported() && BindOver({FFs.Path()}, true));
            break;
        case Fault::FilesLocked:
            ok = true;
            for (const QString &f : FFiles)
                ok = ok && SetImmutable(f, true);
            ok = ok || (Unsupported() && BindOver(FFiles, false));
            break;
        case Fault::ReadOnlyMount:
            ok = FFs.SetReadOnly(true);
            break;
        }
        if (!ok)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return ok;
    }

    void Release()
    {
        if (!FApplied)
            return;
        FApplied = false;
        for (const QString &m : FMounts)
            ::umount2(Path8(m).constData(), MNT_DETACH);
        FMounts.clear();
        switch (FKind) {
        case Fault::DiskFull:
            QFile::remove(FFs.FilePath(QStringLiteral("filler")));
            break;
        case Fault::FolderLocked:
            SetImmutable(FFs.Path(), false);
            break;
        case Fault::FilesLocked:
            for (const QString &f : FFiles)
                SetImmutable(f, false);
            break;
        case Fault::ReadOnlyMount:
            FFs.SetReadOnly(false);
            break;
        }
    }

private:
    static bool Unsupported() { return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL; }

    bool BindOver(const QStringList &paths, bool readOnly)
    {
        for (const QString &p : paths) {
            const QByteArray path = Path8(p);
            if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
                return false;
            FMounts << p;
            if (readOnly && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return false;
        }
        return true;
    }

    Fault FKind;
    TTmpfs &FFs;
    QStringList FFiles;
    QStringList FMounts;
    bool FApplied = false;
};

// Edits the name of row 1 of tab 1 on the settings page and saves it, which
// writes the account file at once.
void SaveName(MainWindow *w, const QByteArray &name)
{
    Tabs(w)->setCurrentIndex(0);
    Grid(w, 1)->SetRow(1);
    Tabs(w)->setCurrentIndex(3);
    QVERIFY(InSettings(w));
    Edit(w, "accessEdit")->SetBytes(name);
    Button(w, "saveButton")->click();
}

void VerifyOneWriteErrorBox(const QString &fileName)
{
    const auto boxes = Platform::Seams::TakeShownBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].Text, LineFile::WriteErrorText(fileName));
    QCOMPARE(boxes[0].Caption, QString::fromUtf8("確認"));
    QCOMPARE(boxes[0].Flags, unsigned(Platform::MB_ICONERROR));
}

}  // namespace

Q_DECLARE_METATYPE(Fault)

class TstSaveFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { LineFile::SetWriteErrorHandler({}); }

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
        if (!IsRoot())
            QSKIP("needs root: mounts a small tmpfs and sets the immutable flag");
        TTmpfs fs("256k");
        if (!fs.Mounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + fs.Error()));

        TWindowFixture f;
        f.Ini = fs.FilePath(QStringLiteral("vorpass.ini"));
        f.Sec = fs.FilePath(QStringLiteral("vorpass.sec"));
        {
            auto store = SectionStore::Create(f.Sec);
            const QList<AccountEntry> rows = {AccountEntry{"bank", "u1", "pw1", "https://bank.example/"},
                                     AccountEntry{"shop", "u2", "pw2", ""}};
            for (int r = 1; r <= rows.size(); ++r)
                StoreAccountRow(*store, 0, rows, r);
        }
        InstallWriteErrorBox();
        MainWindow *w = f.StartOpen();
        QVERIFY(w->accountViewOpen());
        QVERIFY(Platform::Seams::TakeShownBoxes().isEmpty());
        const QStringList entries = FolderEntries(fs.Path());

        // 1. A change saved under the fault.
        const QByteArray oldSec = ReadBytes(f.Sec);
        TFault faultOn(fault, fs, {f.Ini, f.Sec});
        QString why;
        if (!faultOn.Apply(&why))
            QSKIP(qPrintable(QStringLiteral("this file system cannot make the fault: ") + why));
        // A folder that cannot be written while its files can: the file is
        // written in place instead, every byte checked.
        const bool inPlace = fault == Fault::FolderLocked && ::access(Path8(f.Sec).constData(), W_OK) == 0;
        SaveName(w, "changed under the fault");
        if (inPlace) {
            QVERIFY(Platform::Seams::TakeShownBoxes().isEmpty());
            QCOMPARE(f.Value(f.Sec, "A1", "Name"), QByteArray("changed under the fault"));
            QCOMPARE(FolderEntries(fs.Path()), entries);
        } else {
            VerifyOneWriteErrorBox(f.Sec);
            QCOMPARE(ReadBytes(f.Sec), oldSec);
        }

        // 2. The fault gone, the next change is written.
        faultOn.Release();
        QCOMPARE(FolderEntries(fs.Path()), entries);
        SaveName(w, "changed after");
        QVERIFY(Platform::Seams::TakeShownBoxes().isEmpty());
        QCOMPARE(f.Value(f.Sec, "A1", "Name"), QByteArray("changed after"));
        QCOMPARE(f.Value(f.Sec, "A2", "Name"), QByteArray("shop"));

        // 3. The close writes the layout into the configuration file: under
        // the fault both files stay as they were.
        const QByteArray oldIni = ReadBytes(f.Ini);
        const QByteArray newSec = ReadBytes(f.Sec);
        const QStringList entriesBeforeClose = FolderEntries(fs.Path());
        TFault faultAtClose(fault, fs, {f.Ini, f.Sec});
        QVERIFY2(faultAtClose.Apply(&why), qPrintable(why));
        f.Close();
        if (inPlace) {
            QVERIFY(Platform::Seams::TakeShownBoxes().isEmpty());
            QVERIFY(ReadBytes(f.Ini) != oldIni);
            QVERIFY(f.Value(f.Ini, "Config", "Main") != "<none>");
        } else {
            VerifyOneWriteErrorBox(f.Ini);
            QCOMPARE(ReadBytes(f.Ini), oldIni);
        }
        QCOMPARE(ReadBytes(f.Sec), newSec);
        faultAtClose.Release();
        QCOMPARE(FolderEntries(fs.Path()), entriesBeforeClose);
    }
};

QTEST_MAIN(TstSaveFaults)
#include "tst_savefaults.moc"
