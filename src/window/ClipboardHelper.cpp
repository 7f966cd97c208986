#include "ClipboardHelper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <climits>

#include "CodePage.h"
#include "SecretClipboard.h"

// A secret served only until its delay has run: where the clipboard cannot
// be cleared without the focus, a program that asks for it later gets
// nothing, even while the offer still stands.
class SecretMimeData : public QMimeData {
public:
    void expire() { expired = true; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        return expired ? QVariant() : QMimeData::retrieveData(mimeType, type);
    }

private:
    bool expired = false;
};

ClipboardHelper::ClipboardHelper(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("clipboardHelper"));
    eraseTimer.setSingleShot(true);
    connect(&eraseTimer, &QTimer::timeout, this, &ClipboardHelper::erase);
}

void ClipboardHelper::copy(const QByteArray &text, bool secret, int eraseSeconds)
{
    QMimeData *mime = secret ? new SecretMimeData : new QMimeData;
    mime->setText(Platform::fromCodePage(text));
    // Clipboard histories (Klipper and others) skip data marked like this.
    if (secret) mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    const QString copied = mime->text();
    Platform::guardSecretOffer(secret);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    secretData = secret ? static_cast<SecretMimeData *>(mime) : nullptr;
    if (secret) watch(copied, eraseSeconds);
}

void ClipboardHelper::clearOnExit()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString secret = eraseTimer.isActive() ? copiedSecret : QString();
    if (secretData) secretData->expire();
    if (!Platform::eraseFromClipboard(clipboard->ownsClipboard(), secret, true))
        clipboard->clear(QClipboard::Clipboard);
}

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
    // Qt hands back the program's own data while the clipboard holds it.
    const bool ours = secretData && now == secretData.data();
    if (secretData) secretData->expire();
    if (!Platform::eraseFromClipboard(ours, copiedSecret, false)) {
        // Another program's copy (or our user ID since) differs and is left alone.
        if (ours || (now && now->hasText() && now->text() == copiedSecret)) clipboard->clear(QClipboard::Clipboard);
    }
    copiedSecret.clear();
}
