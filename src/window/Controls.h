#pragma once
// The window's own controls: an edit that holds code page 932 text and a spin
// edit without bounds.
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <functional>


// One-line edit whose text is code page 932 bytes. A character the code page
// cannot hold, or a control character, is refused where it is typed or pasted.
class CodePageEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CodePageEdit(QWidget *parent = nullptr);

    // Bytes given by the program come back unchanged while the user leaves the
    // text alone, even when they do not decode cleanly.
    void SetBytes(const QByteArray &bytes);
    QByteArray Bytes() const;

    // 0: no limit. Counts code page 932 bytes, a double-byte character as two.
    void SetMaxBytes(int maxBytes);
    int MaxBytes() const { return FMaxBytes; }

    // A secret shown in the clear: text selected in it never stays in the
    // X primary selection (which any program reads, with no secret hint).
    void SetKeepOutOfPrimarySelection(bool on);
    // Copy and cut (keys and menu) hand the selected text to SecretCopied,
    // so the program's clipboard rules for secrets apply to it.
    void SetCopiesAsSecret(bool on);

    // Shows why a character was refused; tests replace it.
    static std::function<void(QWidget *, const QString &)> RefusalNotice;

signals:
    void Refused(const QString &message);
    void SecretCopied(const QString &text);

protected:
    // The Unix line-edit keys that wipe text do nothing here.
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class CodePageValidator;
    int FMaxBytes = 0;
    QByteArray FOriginal;
    QString FOriginalText;
    QString FAccepted;  // text before the edit being validated
    bool FNoticePending = false;
    bool FSettingBytes = false;
    bool FKeepOutOfPrimary = false;
    bool FCopiesAsSecret = false;
};

// Spin edit with no bounds; its value is the integer in its text, else 0.
class NumberSpin : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberSpin(QWidget *parent = nullptr);
    int Value() const;
    void SetValue(int value);
    void stepBy(int steps) override;
    using QAbstractSpinBox::lineEdit;

protected:
    bool event(QEvent *event) override;  // as in CodePageEdit
    StepEnabled stepEnabled() const override;
    void wheelEvent(QWheelEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
};

class QAbstractButton;

// The window's caption, also the caption of its message boxes.
inline constexpr const char *ProgramCaption = "VorPass Ver1.8";

// Code page 932 bytes of a text written in the source (UTF-8).
QByteArray Ansi(const char *utf8);
// A text of the interface, written in the source (UTF-8).
inline QString U(const char *utf8) { return QString::fromUtf8(utf8); }

// The hint of a button, shown as its tooltip with the button's shortcut after it.
void SetButtonHint(QAbstractButton *button, const QString &hint);
