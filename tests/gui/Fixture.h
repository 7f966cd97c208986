#pragma once
// A window on two files in a temporary folder, with dialogs answered by the
// test and the launcher recording instead of starting anything.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "CodePage.h"
#include "Dialogs.h"
#include "Launcher.h"
#include "MainWindow.h"
#include "SectionStore.h"

class TRecordingLauncher : public Platform::Launcher {
public:
    QStringList Opened;
    int Result = 42;
    int OpenDocument(const QString &target) override
    {
        Opened << target;
        return Result;
    }
    int StartProgram(const QString &program, const QStringList &arguments) override
    {
        Opened << program + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
        return Result;
    }
};

struct TWindowFixture {
    QTemporaryDir Dir;
    QString Ini = Dir.filePath(QStringLiteral("vorpass.ini"));
    QString Sec = Dir.filePath(QStringLiteral("vorpass.sec"));
    std::unique_ptr<MainWindow> W;
    TRecordingLauncher Launcher;

    TWindowFixture()
    {
        Platform::Seams::Enable(true);
        Platform::Seams::TakeShownBoxes();
        Platform::SetLauncherForTests(&Launcher);
        TEdit::RefusalNotice = nullptr;
    }
    ~TWindowFixture()
    {
        W.reset();
        Platform::SetLauncherForTests(nullptr);
    }

    void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    MainWindow *Start()
    {
        W = std::make_unique<MainWindow>(Ini, Sec);
        W->show();
        QCoreApplication::processEvents();
        return W.get();
    }

    // Starts in no-password mode, straight into the account view.
    MainWindow *StartOpen(const QByteArray &extraConfig = {})
    {
        WriteFile(Ini, "[Config]\r\nnPass=1\r\n" + extraConfig);
        MainWindow *w = Start();
        return w;
    }

    void Close()
    {
        W->close();
        W.reset();
    }

    // Reads a value from a file as the program would.
    QByteArray Value(const QString &path, const QByteArray &section, const QByteArray &key,
                     const QByteArray &def = "<none>")
    {
        auto store = SectionStore::Create(path);
        store->WriteOnDestroy = false;
        return store->ReadString(section, key, def);
    }
    QByteArray Scrambled(const QString &path, const QByteArray &section, const QByteArray &key)
    {
        auto store = SectionStore::Create(path);
        store->WriteOnDestroy = false;
        return store->ReadScrambled(section, key);
    }
};

inline QByteArray Sjis(const char *utf8)
{
    QByteArray out;
    Platform::ToAnsi(QString::fromUtf8(utf8), &out);
    return out;
}

inline QString ClipboardText() { return QGuiApplication::clipboard()->text(); }
inline bool ClipboardIsSecret()
{
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    return m && m->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
}
