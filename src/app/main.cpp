// VorPass: one window, one instance.
#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform.h"
#include "MainWindow.h"
#include "LineFile.h"

namespace {
int SignalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(SignalPipe[1], &c, 1);
}

// SIGTERM and SIGHUP (log-off, shut-down, kill) close the window like "終了",
// so the account view saves as on any close.
void CloseOnSignals(MainWindow *window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) return;
    auto *notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(SignalPipe[0], &c, 1);
        window->RequestClose();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaction(s, &sa, nullptr);
}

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

// The window part, loaded by the starter (Starter.cpp) after its
// single-instance check: instanceStart says first or blocked (blocked: why).
extern "C" Q_DECL_EXPORT int VorPassGuiMain(int argc, char *argv[], int instanceStart, const QString *blockedText)
{
    const auto start = Platform::InstanceStart(instanceStart);
    const QString blocked = *blockedText;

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
    // the installed theme icon anyway. Raw pixels, stored uncompressed: a PNG
    // would load and run libpng and zlib for two small pictures.
    QIcon icon;
    for (int size : {32, 64}) {
        const QByteArray rgba = QResource(QStringLiteral(":/icons/%1/vorpass.rgba").arg(size)).uncompressedData();
        if (rgba.size() == qsizetype(size) * size * 4)
            icon.addPixmap(QPixmap::fromImage(QImage(reinterpret_cast<const uchar *>(rgba.constData()), size, size,
                                                     QImage::Format_RGBA8888)));
    }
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

    if (!window.Check3->isChecked()) {
        // Centred on the screen; the account view later restores its own place.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
        }
    }

    Platform::ListenForLaterStarts(
        [&window](const QByteArray &activationToken) { Platform::BringForward(&window, activationToken); });
    CloseOnSignals(&window);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.RequestClose(); });
    LiveWindow = &window;
    QtHandler = qInstallMessageHandler(OnQtMessage);

    window.show();
    const int result = app.exec();
    LiveWindow = nullptr;
    return result;
}
