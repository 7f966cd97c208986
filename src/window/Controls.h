#pragma once
#include <limits>
// The window's own controls: an edit that holds code page 932 text and a spin
// edit without bounds.
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <functional>

#include "Util.h"


// One-line edit whose text is code page 932 bytes. A character the code page
// cannot hold, or a control character, is refused where it is typed or pasted.
class CodePageEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CodePageEdit(QWidget *parent = nullptr);

    // Bytes given by the program come back unchanged while the user leaves the
    // text alone, even when they do not decode cleanly.
    void setBytes(const QByteArray &bytes);
    QByteArray bytes() const;

    // 0: no limit. Counts code page 932 bytes, a double-byte character as two.
    void setMaxBytes(int maxBytes);
    int maxBytes() const { return m_maxBytes; }

    // A secret shown in the clear: text selected in it never stays in the
    // X primary selection (which any program reads, with no secret hint).
    void setKeepOutOfPrimarySelection(bool on);
    // Copy and cut (keys and menu) hand the selected text to secretCopied,
    // so the program's clipboard rules for secrets apply to it.
    void setCopiesAsSecret(bool on);

    // Shows why a character was refused; tests replace it.
    static std::function<void(QWidget *, const QString &)> refusalNotice;

signals:
    void refused(const QString &message);
    void secretCopied(const QString &text);

protected:
    // The Unix line-edit keys that wipe text do nothing here.
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class CodePageValidator;
    int m_maxBytes = 0;
    QByteArray m_original;
    QString m_originalText;
    QString m_accepted;  // text before the edit being validated
    bool m_noticePending = false;
    bool m_settingBytes = false;
    bool m_keepOutOfPrimary = false;
    bool m_copiesAsSecret = false;
};

// Spin edit with no bounds; its value is the integer in its text, else 0.
class NumberSpin : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberSpin(QWidget *parent = nullptr);
    int value() const;
    void setValue(int value);
    // Typing and the arrows go no higher, nor below zero; a value set by the
    // program stands as it is.
    void setMaximum(int maximum) { m_upperBound = maximum; }
    void stepBy(int steps) override;
    using QAbstractSpinBox::lineEdit;

protected:
    bool event(QEvent *event) override;  // as in CodePageEdit
    StepEnabled stepEnabled() const override;
    void wheelEvent(QWheelEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;

private:
    int m_upperBound = std::numeric_limits<int>::max();
};

class QAbstractButton;

// The window's caption, also the caption of its message boxes.
inline constexpr const char *ProgramCaption = "VorPass Ver1.8";

// Code page 932 bytes of a text written in the source (UTF-8).
QByteArray codePageBytes(const char *utf8);

// The hint of a button, shown as its tooltip with the button's shortcut after it.
void setButtonHint(QAbstractButton *button, const QString &hint);
