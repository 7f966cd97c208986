#include "Controls.h"

#include <QRegularExpression>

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
#include "WindowMessages.h"

// ---------------------------------------------------------------- keys

namespace {
// The Unix line-edit keys that wipe text (Ctrl+U the whole line, Ctrl+K to
// its end, Ctrl+W the word before): a Windows edit has none of them, and a
// field emptied by a slip would be saved empty.
bool isLineWipeKey(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::DeleteCompleteLine) || event->matches(QKeySequence::DeleteEndOfLine))
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    return mods == Qt::ControlModifier && (key == Qt::Key_U || key == Qt::Key_K || key == Qt::Key_W);
}

// Before a key press the window's shortcuts are asked: a wipe key is left to
// them (on a grid tab Ctrl+U copies the user ID); what reaches the field is dropped.
bool dropLineWipeKey(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    if (!isLineWipeKey(static_cast<QKeyEvent *>(event))) return false;
    if (event->type() == QEvent::ShortcutOverride)
        event->ignore();
    else
        event->accept();
    return true;
}
}  // namespace

// ---------------------------------------------------------------- CodePageEdit

std::function<void(QWidget *, const QString &)> CodePageEdit::refusalNotice =
    [](QWidget *w, const QString &message) {
        Dialogs::tell(w ? w->window() : nullptr, message, QString::fromUtf8(ProgramCaption),
                             Dialogs::BoxIcon::Warning);
    };

namespace {
int refusedCount(const QString &text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i) {
        int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (!Platform::firstRefusedChar(text.mid(i, len)).isEmpty()) ++n;
        i += len - 1;
    }
    return n;
}
}  // namespace

class CodePageValidator : public QValidator {
public:
    explicit CodePageValidator(CodePageEdit *edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString &input, int &pos) const override
    {
        QString bad = Platform::firstRefusedChar(input);
        // Text the program put in may hold bytes that do not decode; only
        // refuse what the user adds.
        if (!bad.isEmpty() && refusedCount(input) > refusedCount(m_edit->m_accepted)) {
            notify(bad);
            return Invalid;
        }
        if (m_edit->m_maxBytes > 0) {
            QByteArray bytes;
            if (Platform::toCodePage(input, &bytes) && bytes.size() > m_edit->m_maxBytes) {
                QApplication::beep();
                // A paste keeps what fits, as a limited Windows edit does;
                // text the program puts in is shown whole.
                if (m_edit->m_settingBytes || !fitInsertion(input, pos)) return Invalid;
            }
        }
        return Acceptable;
    }

private:
    // Cuts the text just inserted before pos (a paste) to its longest run of
    // whole characters that keeps the field within its byte limit; false when
    // nothing of it fits.
    bool fitInsertion(QString &input, int &pos) const
    {
        const QString &before = m_edit->m_accepted;
        const int tail = input.size() - pos;
        if (tail < 0 || tail > before.size() || input.mid(pos) != before.right(tail)) return false;
        int head = 0;
        const int headMax = qMin(pos, int(before.size()) - tail);
        while (head < headMax && input.at(head) == before.at(head)) ++head;
        const QString inserted = input.mid(head, pos - head);
        QByteArray kept;
        if (!Platform::toCodePage(input.left(head) + input.mid(pos), &kept)) return false;
        int room = m_edit->m_maxBytes - int(kept.size());
        int n = 0;
        while (n < inserted.size()) {
            QByteArray one;
            if (!Platform::toCodePage(inserted.mid(n, 1), &one) || one.size() > room) break;
            room -= one.size();
            ++n;
        }
        if (n == 0) return false;
        input = input.left(head) + inserted.left(n) + input.mid(pos);
        pos = head + n;
        return true;
    }

    void notify(const QString &bad) const
    {
        QString message;
        if (bad.size() == 1 && (bad.at(0).unicode() < 0x20 || bad.at(0).unicode() == 0x7F))
            message = WindowMessages::controlCharRefused();
        else
            message = WindowMessages::charRefused(bad);
        if (m_edit->m_noticePending) return;
        m_edit->m_noticePending = true;
        QPointer<CodePageEdit> edit(m_edit);
        QTimer::singleShot(0, m_edit, [edit, message] {
            if (!edit) return;
            edit->m_noticePending = false;
            emit edit->refused(message);
            if (CodePageEdit::refusalNotice) CodePageEdit::refusalNotice(edit, message);
        });
    }
    CodePageEdit *m_edit;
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

QStyle *starMaskStyle()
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
    setStyle(starMaskStyle());
    // As long as the longest value the store reads back; the byte limit, where
    // a field has one, is the validator's.
    setMaxLength(65535);
    setValidator(new CodePageValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) { m_accepted = t; });
}

void CodePageEdit::setBytes(const QByteArray &bytes)
{
    m_original = bytes;
    m_originalText = Platform::fromCodePage(bytes);
    m_settingBytes = true;
    setText(m_originalText);
    m_settingBytes = false;
}

QByteArray CodePageEdit::bytes() const
{
    const QString t = text();
    if (t == m_originalText) return m_original;
    QByteArray out;
    if (Platform::toCodePage(t, &out)) return out;
    // Left-over undecodable bytes from the file in an edited text.
    QString copy = t;
    copy.replace(QChar(0xFFFD), QLatin1Char('?'));
    Platform::toCodePage(copy, &out);
    return out;
}

void CodePageEdit::setMaxBytes(int maxBytes) { m_maxBytes = maxBytes; }

void CodePageEdit::setKeepOutOfPrimarySelection(bool on)
{
    if (on == m_keepOutOfPrimary) return;
    m_keepOutOfPrimary = on;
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
    if (dropLineWipeKey(event)) return true;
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

void CodePageEdit::setCopiesAsSecret(bool on)
{
    if (on == m_copiesAsSecret) return;
    m_copiesAsSecret = on;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!on) {
        disconnect(clipboard, &QClipboard::dataChanged, this, nullptr);
        return;
    }
    // The line edit copies and cuts (keys and menu) to the clipboard itself;
    // the text is put back as a secret before the event loop can serve it to
    // anyone. A masked field copies nothing.
    connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
        const QMimeData *mime = clipboard->mimeData();
        if (hasSelectedText() && mime && !mime->hasFormat(QStringLiteral("x-kde-passwordManagerHint"))
            && mime->text() == selectedText())
            emit secretCopied(selectedText());
    });
}

// ---------------------------------------------------------------- NumberSpin

NumberSpin::NumberSpin(QWidget *parent) : QAbstractSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setFocusPolicy(Qt::StrongFocus);  // the wheel gives no focus
}

int NumberSpin::value() const
{
    QByteArray bytes;
    if (!Platform::toCodePage(text(), &bytes)) return 0;
    return SectionStore::parseIntOrZero(bytes);
}

void NumberSpin::setValue(int value) { lineEdit()->setText(QString::number(value)); }

bool NumberSpin::event(QEvent *event)
{
    if (dropLineWipeKey(event)) return true;
    return QAbstractSpinBox::event(event);
}

void NumberSpin::stepBy(int steps)
{
    const qint64 next = qint64(value()) + steps;
    setValue(int(steps > 0 ? qMin<qint64>(next, m_upperBound) : qMax<qint64>(next, std::numeric_limits<int>::min())));
}

void NumberSpin::wheelEvent(QWheelEvent *event)
{
    // Only a focused spin edit takes the wheel; else the page scrolls on.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

QAbstractSpinBox::StepEnabled NumberSpin::stepEnabled() const
{
    return value() < m_upperBound ? StepUpEnabled | StepDownEnabled : StepDownEnabled;
}

QValidator::State NumberSpin::validate(QString &input, int &) const
{
    // Any other text stands; it reads as 0 when it is not an integer.
    if (!Platform::firstRefusedChar(input).isEmpty()) return QValidator::Invalid;
    if (m_upperBound == std::numeric_limits<int>::max()) return QValidator::Acceptable;
    // A bounded spin refuses a number it cannot take: above its bound (too
    // long to read too), or below zero, which no further digit mends.
    static const QRegularExpression number(QStringLiteral("^ *([+-]?)0*([0-9]+)$"));
    const QRegularExpressionMatch m = number.match(input);
    if (m.hasMatch()) {
        if (m.captured(1) == u'-' && m.captured(2).toLongLong() != 0) return QValidator::Invalid;
        if (m.captured(1) != u'-' && (m.captured(2).size() > 10 || m.captured(2).toLongLong() > m_upperBound))
            return QValidator::Invalid;
    } else if (QByteArray bytes; Platform::toCodePage(input, &bytes)) {
        const int read = SectionStore::parseIntOrZero(bytes);  // a "$" hex number, say
        if (read > m_upperBound || read < 0) return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

// ---------------------------------------------------------------- helpers

QByteArray codePageBytes(const char *utf8)
{
    QByteArray out;
    Platform::toCodePage(QString::fromUtf8(utf8), &out);
    return out;
}

void setButtonHint(QAbstractButton *button, const QString &hint)
{
    const QString keys = button->shortcut().toString(QKeySequence::NativeText);
    button->setToolTip(keys.isEmpty() ? hint : hint + U("（%1）").arg(keys));
}
