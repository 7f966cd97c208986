// Message boxes, folder picker and font dialog, with seams that answer in
// place of a person when tests turn them on.
#include "Dialogs.h"
#include "FontDialog.h"
#include "Controls.h"
#include "SectionStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QQueue>
#include <QTimer>

#include <tuple>
#include <utility>

namespace Dialogs {
namespace {

struct SeamState {
    bool on = false;
    QQueue<Answer> boxAnswers;
    QQueue<QPair<bool, QString>> folderAnswers;
    QQueue<QPair<bool, QFont>> fontAnswers;
    QQueue<QPair<bool, QString>> fileAnswers;
    QList<QString> fileTitles;
    QList<Seams::ShownBox> shownBoxes;
    QList<QString> folderTitles;
    QQueue<QPair<bool, QString>> passwordAnswers;
    QList<QString> passwordPrompts;
};

SeamState &seamState()
{
    static SeamState state;
    return state;
}

QWidget *ownerOr(QWidget *parent) { return parent ? parent : QApplication::activeWindow(); }

QMessageBox::Icon iconOf(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Windows texts break lines with CR (or CR LF).
QString withLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The room a box's text has on the screen of its owner: Qt's own widest box
// there, less an icon and the margins.
int textRoom(const QWidget *owner)
{
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return 0;
    const int screenWidth = screen->availableGeometry().width();
    const int hardLimit = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    return hardLimit - 120;
}

int widestLine(const QString &text, const QFontMetrics &metrics)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n')) widest = qMax(widest, metrics.horizontalAdvance(line) + 2);
    return widest;
}

// Japanese text may wrap between any two characters, so a line a little
// wider than Qt's usual box breaks inside a word (書か|れます). Where the
// screen has the room the box widens to hold every line whole; a longer line
// widens it to the screen's room and breaks between phrases.
void keepLinesWhole(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const int room = textRoom(box.parentWidget());
    if (!label || room <= 0) return;
    box.setText(breakAtPhrases(box.text(), label->fontMetrics(), room - 2));
    label->setMinimumWidth(qMin(widestLine(box.text(), label->fontMetrics()), room));
}

int openCount = 0;

// While a box comes up over a window the user is typing into: the keys of
// that typing neither answer the box nor go anywhere else. It takes keys once
// the keyboard has been quiet this long after it showed.
constexpr int TypingQuietMs = 700;

class TypingGuard final : public QObject {
public:
    TypingGuard() { qApp->installEventFilter(this); }
    ~TypingGuard() override { qApp->removeEventFilter(this); }
    TypingGuard(const TypingGuard &) = delete;
    TypingGuard &operator=(const TypingGuard &) = delete;
    // The box is on the screen: the quiet is counted from now.
    void start() { m_quiet.start(); }
    bool swallowedKeys() const { return m_swallowed; }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
        if (m_over || (m_quiet.isValid() && m_quiet.elapsed() >= TypingQuietMs)) {
            m_over = true;
            return false;
        }
        if (type == QEvent::KeyPress) {
            m_swallowed = true;
            if (m_quiet.isValid()) m_quiet.restart();
        }
        // Taken as a key, so that no shortcut (an access key) sees it either.
        if (type == QEvent::ShortcutOverride) e->accept();
        return true;
    }

private:
    QElapsedTimer m_quiet;
    bool m_over = false;
    bool m_swallowed = false;
};

// Counts a box or dialog as open while its caller waits in it.
struct OpenDialog {
    OpenDialog() { ++openCount; }
    ~OpenDialog() { --openCount; }
    OpenDialog(const OpenDialog &) = delete;
    OpenDialog &operator=(const OpenDialog &) = delete;
};

// Qt's own file dialog (where the desktop gives none) makes its sidebar as
// wide as a short Latin name, so 「コンピュータ」 shows as 「コン…」: while one
// of the program's pickers is open, the sidebar widens to its longest entry.
class SidebarFit final : public QObject {
public:
    SidebarFit() { qApp->installEventFilter(this); }
    ~SidebarFit() override { qApp->removeEventFilter(this); }
    SidebarFit(const SidebarFit &) = delete;
    SidebarFit &operator=(const SidebarFit &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::Show || !qobject_cast<QFileDialog *>(watched)) return false;
        auto *bar = watched->findChild<QListView *>(QStringLiteral("sidebar"));
        if (!bar || !bar->model()) return false;
        int widest = 0;
        for (int r = 0; r < bar->model()->rowCount(); ++r)
            widest = qMax(widest, bar->sizeHintForIndex(bar->model()->index(r, 0)).width());
        bar->setMinimumWidth(widest + 2 * bar->frameWidth() + bar->verticalScrollBar()->sizeHint().width());
        return false;
    }
};

}  // namespace

int openDialogs() { return openCount; }

// The buttons carry the texts and access keys of Windows message boxes, so
// Y and N answer a question as users expect.
namespace {
Answer showGuardedBox(QWidget *parent, const QString &text, const QString &caption, const BoxStyle &style,
                      TypingGuard *guard)
{
    SeamState &seam = seamState();
    if (seam.on) {
        seam.shownBoxes.append({text, caption, style});
        if (style.question && !seam.boxAnswers.isEmpty())
            return seam.boxAnswers.dequeue();
        if (!style.question) return Answer::Yes;
        return style.cancellable ? Answer::Cancel : Answer::No;
    }

    QMessageBox box(iconOf(style.icon), caption, withLineBreaks(text), QMessageBox::NoButton, ownerOr(parent));
    box.setTextFormat(Qt::PlainText);
    keepLinesWhole(box);
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    QPushButton *cancel = nullptr;
    if (style.question) {
        yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        // In the role of いいえ, so it stays after it as on Windows, whatever the style's order.
        if (style.cancellable) cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::NoRole);
        box.setEscapeButton(cancel ? cancel : no);
        box.setDefaultButton(style.defaultAnswer == Answer::No       ? no
                             : style.defaultAnswer == Answer::Cancel && cancel ? cancel
                                                                               : yes);
    } else {
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        box.setDefaultButton(ok);
    }
    if (guard) {
        auto *shown = new QTimer(&box);
        shown->setSingleShot(true);
        QObject::connect(shown, &QTimer::timeout, &box, [guard] { guard->start(); });
        // Counted from the first turn of the box's own event loop: it is up.
        shown->start(0);
    }
    {
        OpenDialog open;
        box.exec();
    }
    if (!style.question)
        return Answer::Yes;
    if (box.clickedButton() == yes) return Answer::Yes;
    // Rejected by the program (the lock) nothing was clicked: called off.
    if (style.cancellable && box.clickedButton() != no) return Answer::Cancel;
    return Answer::No;
}
}  // namespace

Answer showBox(QWidget *parent, const QString &text, const QString &caption, const BoxStyle &style)
{
    return showGuardedBox(parent, text, caption, style, nullptr);
}

bool tellOverTyping(QWidget *parent, const QString &text, const QString &caption, BoxIcon icon)
{
    TypingGuard guard;
    showGuardedBox(parent, text, caption, BoxStyle::message(icon), &guard);
    return guard.swallowedKeys();
}

void tell(QWidget *parent, const QString &text, const QString &caption, BoxIcon icon)
{
    showBox(parent, text, caption, BoxStyle::message(icon));
}

Answer ask(QWidget *parent, const QString &text, const QString &caption, BoxIcon icon, Answer defaultAnswer)
{
    return showBox(parent, text, caption, BoxStyle::asking(icon, defaultAnswer));
}

Answer askOrCancel(QWidget *parent, const QString &text, const QString &caption, BoxIcon icon, Answer defaultAnswer)
{
    return showBox(parent, text, caption, BoxStyle::askingOrCancel(icon, defaultAnswer));
}

bool pickFolder(QWidget *parent, const QString &title, QString &folder)
{
    SeamState &seam = seamState();
    if (seam.on) {
        seam.folderTitles.append(title + u'|' + folder);
        if (seam.folderAnswers.isEmpty())
            return false;
        const auto [ok, chosen] = seam.folderAnswers.dequeue();
        if (ok)
            folder = chosen;
        return ok;
    }
    // Without a parent the static picker is application-modal, so the
    // program's other windows stay blocked while it is open.
    OpenDialog open;
    SidebarFit fit;
    const QString chosen = QFileDialog::getExistingDirectory(ownerOr(parent), title, folder);
    if (chosen.isEmpty())
        return false;
    folder = QDir::toNativeSeparators(chosen);
    return true;
}

bool pickFont(QWidget *parent, QFont &font)
{
    SeamState &seam = seamState();
    QFont chosen;
    bool ok = false;
    if (seam.on) {
        if (seam.fontAnswers.isEmpty())
            return false;
        std::tie(ok, chosen) = seam.fontAnswers.dequeue();
    } else {
        OpenDialog open;
        chosen = font;
        ok = chooseFamilyAndSize(ownerOr(parent), chosen);
    }
    if (!ok)
        return false;
    // The program keeps a family and a size only; style and effects chosen
    // in the dialog have no place in the configuration file.
    font.setFamilies({chosen.family()});
    if (chosen.pointSize() > 0)
        font.setPointSize(chosen.pointSize());
    return true;
}

namespace {
template <typename Dialog>
bool pickFile(QWidget *parent, const QString &title, QString &path, Dialog dialog)
{
    SeamState &seam = seamState();
    if (seam.on) {
        seam.fileTitles.append(title + u'|' + path);
        if (seam.fileAnswers.isEmpty())
            return false;
        const auto [ok, chosen] = seam.fileAnswers.dequeue();
        if (ok)
            path = chosen;
        return ok;
    }
    QString chosen;
    {
        OpenDialog open;
        SidebarFit fit;
        chosen = dialog(ownerOr(parent));
    }
    if (chosen.isEmpty())
        return false;
    path = QDir::toNativeSeparators(chosen);
    return true;
}
}  // namespace

bool pickSaveFile(QWidget *parent, const QString &title, QString &path, const QString &filter)
{
    // The caller asks before an existing file is replaced: it can name the
    // file that a link leads to, which Qt's question does not.
    return pickFile(parent, title, path, [&](QWidget *owner) {
        return QFileDialog::getSaveFileName(owner, title, path, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    });
}

bool pickOpenFile(QWidget *parent, const QString &title, QString &path, const QString &filter)
{
    return pickFile(parent, title, path, [&](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, title, path, filter);
    });
}

bool askPassword(QWidget *parent, const QString &text, const QString &caption, QString &password, PasswordRule rule)
{
    SeamState &seam = seamState();
    if (seam.on) {
        seam.passwordPrompts.append(text);
        if (seam.passwordAnswers.isEmpty())
            return false;
        const auto [ok, typed] = seam.passwordAnswers.dequeue();
        if (ok)
            password = typed;
        return ok;
    }
    // The program's field takes what the login field takes: code page 932
    // text of at most 28 bytes, so a new password can be typed again there.
    // Neither takes an input method.
    QDialog dialog(ownerOr(parent));
    dialog.setWindowTitle(caption);
    auto *label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    // Unwrapped, a long line would widen the prompt past the screen.
    label->setText(breakAtPhrases(withLineBreaks(text), label->fontMetrics(), textRoom(ownerOr(parent))));
    QLineEdit *field = nullptr;
    if (rule == PasswordRule::Program) {
        auto *edit = new CodePageEdit(&dialog);
        edit->setMaxBytes(int(SectionStore::MaxScrambledBytes));
        field = edit;
    } else {
        field = new QLineEdit(&dialog);
    }
    field->setObjectName(QStringLiteral("passwordPromptEdit"));
    field->setEchoMode(QLineEdit::Password);
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    label->setBuddy(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    field->setFocus();
    int result;
    {
        OpenDialog open;
        result = dialog.exec();
    }
    if (result == QDialog::Accepted) password = field->text();
    field->clear();
    return result == QDialog::Accepted;
}

namespace Seams {

void enable(bool on)
{
    SeamState &seam = seamState();
    seam = SeamState{};
    seam.on = on;
}

void pushBoxAnswer(Answer answer) { seamState().boxAnswers.enqueue(answer); }

void pushFolderAnswer(bool ok, const QString &folder) { seamState().folderAnswers.enqueue({ok, folder}); }

void pushFontAnswer(bool ok, const QFont &font) { seamState().fontAnswers.enqueue({ok, font}); }

QList<ShownBox> takeShownBoxes() { return std::exchange(seamState().shownBoxes, {}); }

QList<QString> takeFolderTitles() { return std::exchange(seamState().folderTitles, {}); }

void pushFileAnswer(bool ok, const QString &path) { seamState().fileAnswers.enqueue({ok, path}); }

void pushPasswordAnswer(bool ok, const QString &password) { seamState().passwordAnswers.enqueue({ok, password}); }

QList<QString> takePasswordPrompts() { return std::exchange(seamState().passwordPrompts, {}); }

QList<QString> takeFileTitles() { return std::exchange(seamState().fileTitles, {}); }

}  // namespace Seams
}  // namespace Dialogs
