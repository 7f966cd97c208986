#include "ClipboardHelper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <climits>

#include "CodePage.h"

ClipboardHelper::ClipboardHelper(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("clipboardHelper"));
    eraseTimer.setSingleShot(true);
    connect(&eraseTimer, &QTimer::timeout, this, &ClipboardHelper::erase);
}

void ClipboardHelper::copy(const QByteArray &text, bool secret, int eraseSeconds)
{
    auto *mime = new QMimeData;
    mime->setText(Platform::FromAnsi(text));
    // Clipboard histories (Klipper and others) skip data marked like this.
    if (secret) mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    const QString copied = mime->text();
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    if (secret) watch(copied, eraseSeconds);
}

void ClipboardHelper::clearOnExit() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

void ClipboardHelper::watch(const QString &text, int seconds)
{
    // An empty text cannot be told from another program's picture or files.
    if (seconds <= 0 || text.isEmpty()) {
        eraseTimer.stop();
        copiedSecret.clear();
        return;
    }
    copiedSecret = text;
    eraseTimer.start(int(qMin<qint64>(qint64(seconds) * 1000, INT_MAX)));
}

void ClipboardHelper::erase()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *now = clipboard->mimeData(QClipboard::Clipboard);
    // Another program's copy (or our user ID since) differs and is left alone.
    if (now && now->hasText() && now->text() == copiedSecret) clipboard->clear(QClipboard::Clipboard);
    copiedSecret.clear();
}
