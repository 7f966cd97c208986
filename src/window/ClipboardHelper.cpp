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
    void expire() { m_expired = true; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        return m_expired ? QVariant() : QMimeData::retrieveData(mimeType, type);
    }

private:
    bool m_expired = false;
};

ClipboardHelper::ClipboardHelper(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("clipboardHelper"));
    m_eraseTimer.setSingleShot(true);
    connect(&m_eraseTimer, &QTimer::timeout, this, &ClipboardHelper::erase);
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
    m_secretData = secret ? static_cast<SecretMimeData *>(mime) : nullptr;
    if (secret) watch(copied, eraseSeconds);
}

void ClipboardHelper::clearOnExit()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString secret = m_eraseTimer.isActive() ? m_copiedSecret : QString();
    if (m_secretData) m_secretData->expire();
    if (!Platform::eraseFromClipboard(clipboard->ownsClipboard(), secret, true))
        clipboard->clear(QClipboard::Clipboard);
}

void ClipboardHelper::watch(const QString &text, int seconds)
{
    // An empty text cannot be told from another program's picture or files.
    if (seconds <= 0 || text.isEmpty()) {
        m_eraseTimer.stop();
        m_copiedSecret.clear();
        return;
    }
    m_copiedSecret = text;
    m_eraseTimer.start(int(qMin<qint64>(qint64(seconds) * 1000, INT_MAX)));
}

void ClipboardHelper::erase()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *now = clipboard->mimeData(QClipboard::Clipboard);
    // Qt hands back the program's own data while the clipboard holds it.
    const bool ours = m_secretData && now == m_secretData.data();
    if (m_secretData) m_secretData->expire();
    if (!Platform::eraseFromClipboard(ours, m_copiedSecret, false)) {
        // Another program's copy (or our user ID since) differs and is left alone.
        if (ours || (now && now->hasText() && now->text() == m_copiedSecret)) clipboard->clear(QClipboard::Clipboard);
    }
    m_copiedSecret.clear();
}
