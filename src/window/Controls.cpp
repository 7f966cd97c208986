#include "Controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QWheelEvent>
#include <QTimer>

#include "CommaText.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "SectionStore.h"

// ---------------------------------------------------------------- keys

namespace {
// The Unix line-edit keys that wipe text (Ctrl+U the whole line, Ctrl+K to
// its end, Ctrl+W the word before): a Windows edit has none of them, and a
// field emptied by a slip would be saved empty.
bool IsLineWipeKey(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::DeleteCompleteLine) || event->matches(QKeySequence::DeleteEndOfLine))
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    return mods == Qt::ControlModifier && (key == Qt::Key_U || key == Qt::Key_K || key == Qt::Key_W);
}

// Before a key press the window's shortcuts are asked: a wipe key is left to
// them (on a grid tab Ctrl+U copies the user ID); what reaches the field is dropped.
bool DropLineWipeKey(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    if (!IsLineWipeKey(static_cast<QKeyEvent *>(event))) return false;
    if (event->type() == QEvent::ShortcutOverride)
        event->ignore();
    else
        event->accept();
    return true;
}
}  // namespace

// ---------------------------------------------------------------- CodePageEdit

std::function<void(QWidget *, const QString &)> CodePageEdit::RefusalNotice =
    [](QWidget *w, const QString &message) {
        Platform::MessageBox(w ? w->window() : nullptr, message, QString::fromUtf8(ProgramCaption),
                             Platform::MB_ICONWARNING);
    };

namespace {
int RefusedCount(const QString &text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i) {
        int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (!Platform::FirstRefusedChar(text.mid(i, len)).isEmpty()) ++n;
        i += len - 1;
    }
    return n;
}
}  // namespace

class CodePageValidator : public QValidator {
public:
    explicit CodePageValidator(CodePageEdit *edit) : QValidator(edit), FEdit(edit) {}

    State validate(QString &input, int &pos) const override
    {
        QString bad = Platform::FirstRefusedChar(input);
        // Text the program put in may hold bytes that do not decode; only
        // refuse what the user adds.
        if (!bad.isEmpty() && RefusedCount(input) > RefusedCount(FEdit->FAccepted)) {
            Notify(bad);
            return Invalid;
        }
        if (FEdit->FMaxBytes > 0) {
            QByteArray bytes;
            if (Platform::ToAnsi(input, &bytes) && bytes.size() > FEdit->FMaxBytes) {
                QApplication::beep();
                // A paste keeps what fits, as a limited Windows edit does;
                // text the program puts in is shown whole.
                if (FEdit->FSettingBytes || !FitInsertion(input, pos)) return Invalid;
            }
        }
        return Acceptable;
    }

private:
    // Cuts the text just inserted before pos (a paste) to its longest run of
    // whole characters that keeps the field within its byte limit; false when
    // nothing of it fits.
    bool FitInsertion(QString &input, int &pos) const
    {
        const QString &before = FEdit->FAccepted;
        const int tail = input.size() - pos;
        if (tail < 0 || tail > before.size() || input.mid(pos) != before.right(tail)) return false;
        int head = 0;
        const int headMax = qMin(pos, int(before.size()) - tail);
        while (head < headMax && input.at(head) == before.at(head)) ++head;
        const QString inserted = input.mid(head, pos - head);
        QByteArray kept;
        if (!Platform::ToAnsi(input.left(head) + input.mid(pos), &kept)) return false;
        int room = FEdit->FMaxBytes - int(kept.size());
        int n = 0;
        while (n < inserted.size()) {
            QByteArray one;
            if (!Platform::ToAnsi(inserted.mid(n, 1), &one) || one.size() > room) break;
            room -= one.size();
            ++n;
        }
        if (n == 0) return false;
        input = input.left(head) + inserted.left(n) + input.mid(pos);
        pos = head + n;
        return true;
    }

    void Notify(const QString &bad) const
    {
        QString message;
        if (bad.size() == 1 && (bad.at(0).unicode() < 0x20 || bad.at(0).unicode() == 0x7F))
            message = QString::fromUtf8("改行や制御文字は入力できません。");
        else
            message = QString::fromUtf8("「%1」はこのソフトでは使えない文字です（Shift-JISにない文字）。").arg(bad);
        if (FEdit->FNoticePending) return;
        FEdit->FNoticePending = true;
        QPointer<CodePageEdit> edit(FEdit);
        QTimer::singleShot(0, FEdit, [edit, message] {
            if (!edit) return;
            edit->FNoticePending = false;
            emit edit->Refused(message);
            if (CodePageEdit::RefusalNotice) CodePageEdit::RefusalNotice(edit, message);
        });
    }
    CodePageEdit *FEdit;
};

namespace {
// A masked field shows "*" for each character, as the Windows edit does,
// not the style's bullet.
class StarMaskStyleImpl : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *StarMaskStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new StarMaskStyleImpl;
        style->setParent(qApp);
    }
    return style;
}
}  // namespace

CodePageEdit::CodePageEdit(QWidget *parent) : QLineEdit(parent)
{
    setStyle(StarMaskStyle());
    // As long as the longest value the store reads back; the byte limit, where
    // a field has one, is the validator's.
    setMaxLength(65535);
    setValidator(new CodePageValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) { FAccepted = t; });
}

void CodePageEdit::SetBytes(const QByteArray &bytes)
{
    FOriginal = bytes;
    FOriginalText = Platform::FromAnsi(bytes);
    FSettingBytes = true;
    setText(FOriginalText);
    FSettingBytes = false;
}

QByteArray CodePageEdit::Bytes() const
{
    const QString t = text();
    if (t == FOriginalText) return FOriginal;
    QByteArray out;
    if (Platform::ToAnsi(t, &out)) return out;
    // Left-over undecodable bytes from the file in an edited text.
    QString copy = t;
    copy.replace(QChar(0xFFFD), QLatin1Char('?'));
    Platform::ToAnsi(copy, &out);
    return out;
}

void CodePageEdit::SetMaxBytes(int maxBytes) { FMaxBytes = maxBytes; }

void CodePageEdit::SetKeepOutOfPrimarySelection(bool on)
{
    if (on == FKeepOutOfPrimary) return;
    FKeepOutOfPrimary = on;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!on) {
        disconnect(clipboard, &QClipboard::selectionChanged, this, nullptr);
        return;
    }
    // The line edit copies its selection there itself (on a mouse release, a
    // selecting key); the copy is taken back before the event loop can serve
    // it to anyone.
    connect(clipboard, &QClipboard::selectionChanged, this, [this, clipboard] {
        if (hasSelectedText() && clipboard->ownsSelection()
            && clipboard->text(QClipboard::Selection) == selectedText())
            clipboard->clear(QClipboard::Selection);
    });
}

bool CodePageEdit::event(QEvent *event)
{
    if (DropLineWipeKey(event)) return true;
    return QLineEdit::event(event);
}

void CodePageEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entering a field does not select its whole text.
    if (hasSelectedText()) {
        const int end = text().size();
        deselect();
        setCursorPosition(end);
    }
}

void CodePageEdit::SetCopiesAsSecret(bool on)
{
    if (on == FCopiesAsSecret) return;
    FCopiesAsSecret = on;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!on) {
        disconnect(clipboard, &QClipboard::dataChanged, this, nullptr);
        return;
    }
    // The line edit copies and cuts (keys and menu) to the clipboard itself;
    // the text is put back as a secret before the event loop can serve it to
    // anyone. A masked field copies nothing.
    connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
        const QMimeData *data = clipboard->mimeData();
        if (hasSelectedText() && data && !data->hasFormat(QStringLiteral("x-kde-passwordManagerHint"))
            && data->text() == selectedText())
            emit SecretCopied(selectedText());
    });
}

// ---------------------------------------------------------------- NumberSpin

NumberSpin::NumberSpin(QWidget *parent) : QAbstractSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setFocusPolicy(Qt::StrongFocus);  // the wheel gives no focus
}

int NumberSpin::Value() const
{
    QByteArray bytes;
    if (!Platform::ToAnsi(text(), &bytes)) return 0;
    return SectionStore::StrToIntOrZero(bytes);
}

void NumberSpin::SetValue(int value) { lineEdit()->setText(QString::number(value)); }

bool NumberSpin::event(QEvent *event)
{
    if (DropLineWipeKey(event)) return true;
    return QAbstractSpinBox::event(event);
}

void NumberSpin::stepBy(int steps) { SetValue(Value() + steps); }

void NumberSpin::wheelEvent(QWheelEvent *event)
{
    // Only a focused spin edit takes the wheel; else the page scrolls on.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

QAbstractSpinBox::StepEnabled NumberSpin::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

QValidator::State NumberSpin::validate(QString &input, int &) const
{
    // Any text stands; it reads as 0 when it is not an integer.
    return Platform::FirstRefusedChar(input).isEmpty() ? QValidator::Acceptable : QValidator::Invalid;
}

// ---------------------------------------------------------------- helpers

QByteArray Ansi(const char *utf8)
{
    QByteArray out;
    Platform::ToAnsi(QString::fromUtf8(utf8), &out);
    return out;
}

void SetButtonHint(QAbstractButton *button, const QString &hint)
{
    const QString keys = button->shortcut().toString(QKeySequence::NativeText);
    button->setToolTip(keys.isEmpty() ? hint : hint + U("（%1）").arg(keys));
}
