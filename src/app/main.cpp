// VorPass: one window, one instance.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QThread>

#include <utility>

#include "DataFiles.h"
#include "Dialogs.h"
#include "ProcessGuard.h"
#include "SingleInstance.h"
#include "Language.h"
#include "Fonts.h"
#include "Termination.h"
#include "MainWindow.h"
#include "LineFile.h"

namespace {
// Qt ends the program (exit 1) right after this warning when the display
// connection is lost; the account view writes first, as a close would.
MainWindow *LiveWindow = nullptr;
QtMessageHandler QtHandler = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtHandler(type, context, text);
    // (Only on the window's own thread: a display's reader thread may report it too.)
    if (LiveWindow && type == QtWarningMsg && QThread::currentThread() == LiveWindow->thread()
        && (text.startsWith(QLatin1StringView("The X11 connection broke"))
            || text.startsWith(QLatin1StringView("The Wayland connection broke"))))
        std::exchange(LiveWindow, nullptr)->SaveForLostDisplay();
}
}  // namespace

int main(int argc, char *argv[])
{
    Platform::ProtectProcessMemory();
    // Before the application object: a second start ends here.
    QString blocked;
    const Platform::InstanceStart start = Platform::BecomeFirstInstance(&blocked);
    if (start == Platform::InstanceStart::Other) return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VorPass"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.vorpass.VorPass"));
    QApplication::setQuitOnLastWindowClosed(true);
    Platform::InstallFontSubstitutions();
    Platform::InstallQtTranslation(QCoreApplication::applicationDirPath());
    // The icon built in, not looked up in the icon theme: the lookup reads the
    // themes' index files and costs a sixth of the start-up's work; the theme
    // holds the same picture when installed. Window-manager sizes only: a
    // 256-pixel icon would stay in memory (0.75 MB) for launchers, which take
    // the installed theme icon anyway.
    QIcon icon;
    for (int size : {32, 64})
        icon.addFile(QStringLiteral(":/icons/%1/vorpass.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    if (start == Platform::InstanceStart::Blocked) {
        Platform::MessageBox(nullptr, blocked, QString::fromUtf8(MainWindow::Caption), Platform::MB_ICONERROR);
        return 1;
    }

    LineFile::SetWriteErrorHandler([](const QString &fileName) {
        Platform::MessageBox(nullptr, LineFile::WriteErrorText(fileName), QString::fromUtf8("確認"),
                             Platform::MB_ICONERROR);
    });

    const Platform::DataFiles files = Platform::LocateDataFiles(QCoreApplication::applicationFilePath());
    MainWindow window(files.Ini, files.Sec);
    if (!window.Created()) return 1;

    if (!window.opensWithoutPassword()) {
        // Centred on the screen; the account view later restores its own place.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
        }
    }

    Platform::ListenForLaterStarts(
        [&window](const QByteArray &activationToken) { Platform::BringForward(&window, activationToken); });
    // Log-off, shut-down or a termination signal close the window like "終了",
    // so the account view saves as on any close.
    Platform::CloseOnTermination(&window, [&window] { window.RequestClose(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.RequestClose(); });
    LiveWindow = &window;
    QtHandler = qInstallMessageHandler(OnQtMessage);

    window.show();
    const int result = app.exec();
    LiveWindow = nullptr;
    return result;
}
