#pragma once
// Message boxes, folder, font and file dialogs, with seams that answer in
// place of a person when tests turn them on.
#include <QFont>
#include <QList>
#include <QString>

class QFontMetrics;
class QWidget;

namespace Dialogs {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class Answer { Yes, No, Cancel };
// How a box looks: its icon, and for a question (はい / いいえ, with
// キャンセル when it can be called off) the answer that Enter takes.
struct BoxStyle {
    BoxIcon icon = BoxIcon::None;
    bool question = false;
    Answer defaultAnswer = Answer::Yes;
    bool cancellable = false;
    static BoxStyle message(BoxIcon icon) { return {icon, false, Answer::Yes}; }
    static BoxStyle asking(BoxIcon icon, Answer defaultAnswer) { return {icon, true, defaultAnswer}; }
    static BoxStyle askingOrCancel(BoxIcon icon, Answer defaultAnswer) { return {icon, true, defaultAnswer, true}; }
    friend bool operator==(const BoxStyle &, const BoxStyle &) = default;
};

// A message with an OK button. Line breaks may be CR, LF or CR LF.
void tell(QWidget *parent, const QString &text, const QString &caption, BoxIcon icon);
// A message over a window that has just come up, where the user may be
// typing already (a password): the keys of that typing neither answer it nor
// reach another window; it takes keys once the keyboard has been quiet a
// moment after it showed. true when it swallowed keys.
bool tellOverTyping(QWidget *parent, const QString &text, const QString &caption, BoxIcon icon);
// A question; Escape and closing the box answer no.
Answer ask(QWidget *parent, const QString &text, const QString &caption, BoxIcon icon,
           Answer defaultAnswer = Answer::Yes);
// A question with キャンセル besides はい and いいえ; Escape, closing the box
// and a box closed by the program answer cancel.
Answer askOrCancel(QWidget *parent, const QString &text, const QString &caption, BoxIcon icon,
                   Answer defaultAnswer = Answer::Yes);

// true and folder set on OK; false and folder unchanged otherwise.
bool pickFolder(QWidget *parent, const QString &title, QString &folder);
// true and font set (family and point size) on OK.
bool pickFont(QWidget *parent, QFont &font);
// Save and open file dialogs: true and path set on OK; path is also where
// the dialog starts (for saving, the proposed file). filter as Qt's dialogs.
// The save dialog does not ask about an existing file: its caller does.
bool pickSaveFile(QWidget *parent, const QString &title, QString &path, const QString &filter);
bool pickOpenFile(QWidget *parent, const QString &title, QString &path, const QString &filter);

// A password prompt with a masked field: true and password set on OK. The
// program's own passwords follow its rules; another program's may be any text.
enum class PasswordRule { Program,
                          AnyText };
bool askPassword(QWidget *parent, const QString &text, const QString &caption, QString &password,
                 PasswordRule rule = PasswordRule::Program);

// text with a line break put in wherever a line is wider than width in
// metrics: between phrases (after a blank, 、。 and the like, a zero-width
// space, or where a run of hiragana ends), never inside a word, as far as
// the room allows; a phrase wider than the room by itself is left whole for
// the label's own wrap.
QString breakAtPhrases(const QString &text, const QFontMetrics &metrics, int width);

// How many of these boxes and dialogs are open now: while one is, its caller
// waits inside it for the answer.
int openDialogs();

// Test seams: scripted answers instead of a person at the screen.
namespace Seams {
struct ShownBox {
    QString text, caption;
    BoxStyle style;
};
void enable(bool on);             // while on, no dialog is shown
void pushBoxAnswer(Answer answer);  // next question's answer (default: no; with キャンセル, cancel)
void pushFolderAnswer(bool ok, const QString &folder = {});
void pushFontAnswer(bool ok, const QFont &font = {});
QList<ShownBox> takeShownBoxes();  // boxes shown since the last call
QList<QString> takeFolderTitles(); // (title + "|" + start folder) of pickers shown
void pushFileAnswer(bool ok, const QString &path = {});  // next save or open file dialog
QList<QString> takeFileTitles();   // (title + "|" + start path) of file dialogs shown
void pushPasswordAnswer(bool ok, const QString &password = {});  // next password prompt (default: cancel)
QList<QString> takePasswordPrompts();  // texts of the password prompts shown
}  // namespace Seams

}  // namespace Dialogs
