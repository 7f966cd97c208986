#pragma once
// Between Qt's text and the Windows API's wide strings; Windows error texts.
#include <QDir>
#include <QString>

#include <windows.h>

namespace Platform::Win {

inline const wchar_t *wide(const QString &text) { return reinterpret_cast<const wchar_t *>(text.utf16()); }

inline QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }

// The system's text for an error number, with the number.
inline QString errorText(DWORD error)
{
    wchar_t *buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = n ? QString::fromWCharArray(buffer, int(n)).trimmed() : QString();
    if (buffer) LocalFree(buffer);
    const QString number = QStringLiteral("(%1)").arg(error);
    return text.isEmpty() ? number : text + u' ' + number;
}

}  // namespace Platform::Win
