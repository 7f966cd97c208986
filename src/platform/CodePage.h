#pragma once
// Code page 932 (Shift-JIS as Windows writes it), the text of every file and
// of every byte count. Qt Core only: the core may use it.
#include <QByteArray>
#include <QString>

namespace Platform {

// false when a character cannot be held in code page 932 (out untouched).
bool toCodePage(const QString &text, QByteArray *out);
// Decodes code page 932 bytes; bytes that do not decode show as U+FFFD.
QString fromCodePage(const QByteArray &bytes);
// true when every byte of bytes decodes (fromCodePage shows no U+FFFD).
bool isCodePageText(const QByteArray &bytes);
// The first character of text that code page 932 cannot hold, or a control
// character (they would split a file's lines); empty when the text is fine.
QString firstRefusedChar(const QString &text);

}  // namespace Platform
