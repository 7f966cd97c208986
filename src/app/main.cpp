// VorPass: one window, one instance.
#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QScreen>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

#include "DataFiles.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "Foreground.h"
#include "Language.h"
#include "LineFile.h"
#include "MainWindow.h"
#include "CoreMessages.h"
#include "ProcessGuard.h"
#include "SingleInstance.h"
#include "Termination.h"

namespace {
// Qt ends the program (exit 1) right after this warning when the display
// connection is lost; the account view writes first, as a close would.
std::atomic<MainWindow *> LiveWindow = nullptr;
QtMessageHandler QtHandler = nullptr;
std::atomic_flag SaveStarted;
QSemaphore Saved;

// Once, on the window's thread; whoever waits for it is told.
void saveOnce(MainWindow *window)
{
    if (!SaveStarted.test_and_set()) window->saveForLostDisplay();
    Saved.release();
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtHandler(type, context, text);
    if (type != QtWarningMsg
        || !(text.startsWith(QLatin1StringView("The X11 connection broke"))
             || text.startsWith(QLatin1StringView("The Wayland connection broke"))
             || text.startsWith(QLatin1StringView("The Wayland connection experienced a fatal error"))))
        return;
    MainWindow *window = LiveWindow.load();
    if (!window) return;
    if (QThread::currentThread() == window->thread()) return saveOnce(window);
    // Qt's Wayland plugin also reads the display on a thread of its own and
    // may end the program from there: the window's thread writes (when its
    // own look at the display does not come first) while this one waits.
    QMetaObject::invokeMethod(window, [window] { saveOnce(window); }, Qt::QueuedConnection);
    Saved.tryAcquire(1, 10000);
}
}  // namespace

// The window part, loaded by the starter (Starter.cpp) after its
// single-instance check: instanceStart says first, blocked or elsewhere (then
// blockedText says why, or where).
extern "C" Q_DECL_EXPORT int VorPassGuiMain(int argc, char *argv[], int instanceStart, const QString *blockedText)
{
    const auto start = Platform::InstanceStart(instanceStart);
    const QString blocked = *blockedText;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VorPass"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.vorpass.VorPass"));
    QApplication::setQuitOnLastWindowClosed(true);
    Platform::installFontSubstitutions();
    Language::installQtTranslation(QCoreApplication::applicationDirPath());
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
        Dialogs::tell(nullptr, blocked, QString::fromUtf8(MainWindow::caption), Dialogs::BoxIcon::Error);
        return 1;
    }
    // The running instance was asked to come forward where it is; this start
    // only says where that is.
    if (start == Platform::InstanceStart::Elsewhere) {
        Dialogs::tell(nullptr, blocked, QString::fromUtf8(MainWindow::caption), Dialogs::BoxIcon::Information);
        return 0;
    }

    LineFile::setWriteErrorHandler([](const QString &fileName) {
        Dialogs::tell(nullptr, CoreMessages::fileUnwritable(fileName), QString::fromUtf8("確認"),
                             Dialogs::BoxIcon::Error);
    });

    // The font database (the system's fonts, nothing of the user's) is read
    // before freed memory is wiped: it frees most of what a start frees. From
    // here on the user's files and input come in.
    QFontDatabase::families();
    Platform::wipeFreedMemoryFromNow();
    const Platform::DataFiles files = Platform::locateDataFiles(QCoreApplication::applicationFilePath());
    MainWindow window(files.ini, files.sec);
    if (!window.isCreated()) return 1;

    if (!window.opensWithoutPassword()) {
        // Centred on the screen; the account view later restores its own place.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
        }
    }

    Platform::listenForLaterStarts(
        [&window](const QByteArray &activationToken) { Platform::bringForward(&window, activationToken); });
    // Log-off, shut-down or a termination signal close the window like "終了",
    // so the account view saves as on any close.
    Platform::closeOnTermination(&window, [&window] { window.requestClose(); },
                                 [&window] { return window.closeOrRefuse(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.requestClose(); });
    LiveWindow = &window;
    QtHandler = qInstallMessageHandler(onQtMessage);

    window.show();
    const int result = app.exec();
    LiveWindow = nullptr;
    return result != 0 ? result : window.exitStatus();
}
