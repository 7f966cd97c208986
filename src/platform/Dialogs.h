#pragma once
// Message boxes, folder, font and file dialogs, with seams that answer in
// place of a person when tests turn them on.
#include <QFont>
#include <QList>
#include <QString>

class QWidget;

namespace Platform {

// Message boxes with the Windows flags and answers.
enum : unsigned {
    MB_OK = 0x0, MB_YESNO = 0x4,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
int messageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags);

// true and folder set on OK; false and folder unchanged otherwise.
bool pickFolder(QWidget *parent, const QString &title, QString &folder);
// true and font set (family and point size) on OK.
bool pickFont(QWidget *parent, QFont &font);
// Save and open file dialogs: true and path set on OK; path is also where
// the dialog starts (for saving, the proposed file). filter as Qt's dialogs.
// The save dialog does not ask about an existing file: its caller does.
bool pickSaveFile(QWidget *parent, const QString &title, QString &path, const QString &filter);
bool pickOpenFile(QWidget *parent, const QString &title, QString &path, const QString &filter);

// How many of these boxes and dialogs are open now: while one is, its caller
// waits inside it for the answer.
int openDialogs();

// Test seams: scripted answers instead of a person at the screen.
namespace Seams {
struct ShownBox {
    QString text, caption;
    unsigned flags;
};
void enable(bool on);             // while on, no dialog is shown
void pushBoxAnswer(int answer);   // next messageBox answer (default IDOK / IDNO for questions)
void pushFolderAnswer(bool ok, const QString &folder = {});
void pushFontAnswer(bool ok, const QFont &font = {});
QList<ShownBox> takeShownBoxes();  // boxes shown since the last call
QList<QString> takeFolderTitles(); // (title + "|" + start folder) of pickers shown
void pushFileAnswer(bool ok, const QString &path = {});  // next save or open file dialog
QList<QString> takeFileTitles();   // (title + "|" + start path) of file dialogs shown
}  // namespace Seams

}  // namespace Platform
