#pragma once
// The layer in place of the Windows API and shell. Call sites use these
// functions and interfaces only; the foreground backend (X11, Wayland or
// null) is chosen at run time from the Qt platform in use.
#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace Platform {

// ---- Code page 932 -------------------------------------------------------
// false when a character cannot be held in code page 932 (out untouched).
bool ToAnsi(const QString &text, QByteArray *out);
// Decodes code page 932 bytes; bytes that do not decode show as U+FFFD.
QString FromAnsi(const QByteArray &bytes);
// The first character of text that code page 932 cannot hold, or a control
// character (they would split a file's lines); empty when the text is fine.
QString FirstRefusedChar(const QString &text);

// ---- Files ---------------------------------------------------------------
// The configuration (.ini) and account (.sec) files: beside the executable,
// named after it; in $XDG_DATA_HOME/vorpass/ when that folder cannot be
// written and holds neither file yet.
struct DataFiles {
    QString Ini;
    QString Sec;
};
DataFiles LocateDataFiles(const QString &executablePath);

// ---- Message boxes (Windows flags and answers) ----------------------------
enum : unsigned {
    MB_OK = 0x0, MB_YESNO = 0x4,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
int MessageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags);

// ---- Folder picker and font dialog ----------------------------------------
// true and folder set on OK; false and folder unchanged otherwise.
bool PickFolder(QWidget *parent, const QString &title, QString &folder);
// true and font set (family and point size) on OK.
bool PickFont(QWidget *parent, QFont &font);
// Save and open file dialogs: true and path set on OK; path is also where
// the dialog starts (for saving, the proposed file). filter as Qt's dialogs.
bool PickSaveFile(QWidget *parent, const QString &title, QString &path, const QString &filter);
bool PickOpenFile(QWidget *parent, const QString &title, QString &path, const QString &filter);

// How many of these boxes and dialogs are open now: while one is, its caller
// waits inside it for the answer.
int OpenDialogs();

// Test seams: scripted answers instead of a person at the screen.
namespace Seams {
struct ShownBox {
    QString Text, Caption;
    unsigned Flags;
};
void Enable(bool on);             // while on, no dialog is shown
void PushBoxAnswer(int answer);   // next MessageBox answer (default IDOK / IDNO for questions)
void PushFolderAnswer(bool ok, const QString &folder = {});
void PushFontAnswer(bool ok, const QFont &font = {});
QList<ShownBox> TakeShownBoxes();  // boxes shown since the last call
QList<QString> TakeFolderTitles(); // (title + "|" + start folder) of pickers shown
void PushFileAnswer(bool ok, const QString &path = {});  // next save or open file dialog
QList<QString> TakeFileTitles();   // (title + "|" + start path) of file dialogs shown
}  // namespace Seams

// ---- Shell open ----------------------------------------------------------
// Opens a web address or document with the desktop's handler, or starts a
// program with an argument list (never through a shell). Windows shell
// result codes: above 32 success; 2 file not found, 3 path not found,
// 5 access denied, 31 no association.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual int OpenDocument(const QString &target) = 0;
    virtual int StartProgram(const QString &program, const QStringList &arguments) = 0;
};
Launcher &CurrentLauncher();
void SetLauncherForTests(Launcher *launcher);  // nullptr restores the real one

// ---- Foreground window ---------------------------------------------------
// One interface, backends in x11/, wayland/ and null/; the one for the Qt
// platform in use ("xcb", "wayland", else null) is picked on first use.
using WindowId = uint64_t;
class Foreground {
public:
    virtual ~Foreground() = default;
    // The active top-level window of the desktop (0 when unknown or unsupported).
    virtual WindowId ActiveWindow() = 0;
    // Asks the window manager to activate the window; false when unsupported.
    virtual bool ActivateWindow(WindowId window) = 0;
    // Whether the id belongs to a top-level window of this process.
    virtual bool IsOwnWindow(WindowId window) = 0;
    // The window the user came from, after a look at the active one while
    // this program is in the background; last is the one known so far.
    virtual WindowId NoteForeignWindow(WindowId last) = 0;
    // After a copy: gives the focus back to the window the user came from,
    // by activating it where that is sure, else by minimising own.
    virtual void HandOff(WindowId last, QWidget *own) = 0;
    // Where the window system announces every change of the active window:
    // changed runs (queued, in context's thread) after each one for as long
    // as context lives, and the answer is true. false where nothing is
    // announced: the caller has to look on a clock.
    virtual bool WatchActiveWindow(QObject *context, std::function<void()> changed);
};
Foreground &CurrentForeground();
// The backend's name ("x11", "xwayland", "wayland", "null"), for tests.
QString ForegroundBackendName();

// Shorthands for the current backend.
WindowId ActiveWindow();
bool ActivateWindow(WindowId window);
bool IsOwnWindow(WindowId window);
WindowId NoteForeignWindow(WindowId last);
void HandOff(WindowId last, QWidget *own);

// ---- Process ----------------------------------------------------------------
// No core dump and no ptrace by the user's other processes (where the system
// offers it); false when it could not be set.
bool ProtectProcessMemory();

// ---- Single instance -----------------------------------------------------
// Called before the application object exists. First: the lock is held
// until exit. Other: another instance runs and has been asked to come
// forward; the caller exits 0. Blocked: no lock could be taken (a folder or
// lock file of another user, or a holder that does not answer); message says
// so, naming the file, and the caller shows it.
enum class InstanceStart { First, Other, Blocked };
InstanceStart BecomeFirstInstance(QString *message = nullptr);
// In the first instance, once the main window exists: calls raise() when a
// later start asks the window to come forward, with the later start's
// XDG_ACTIVATION_TOKEN (empty when it had none).
void ListenForLaterStarts(std::function<void(const QByteArray &activationToken)> raise);
// Brings the window forward: un-minimised, raised and activated; on Wayland
// with the token, where the compositor honours xdg-activation.
void BringForward(QWidget *window, const QByteArray &activationToken);

// ---- Language -------------------------------------------------------------
// Qt's Japanese translation: beside the program (programDir/translations or
// programDir), else Qt's translations folder; empty when there is none.
QString QtTranslationFile(const QString &programDir);
// Installs it into the application before any window is made; false (and a
// line on stderr) when it cannot be found or read.
bool InstallQtTranslation(const QString &programDir);

// ---- Fonts ----------------------------------------------------------------
// Maps the Windows gothic font names onto an installed Japanese gothic font.
void InstallFontSubstitutions();

}  // namespace Platform
