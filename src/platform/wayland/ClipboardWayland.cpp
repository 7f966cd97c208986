// The clipboard on a Wayland desktop, natively and through XWayland.
// A withdrawn selection is not always gone: weston and mutter copy every
// text selection at once and put their copy back when its owner withdraws it
// or exits. So the program's selection is replaced by the empty text, never
// withdrawn. Where the compositor offers data control (KWin,
// sway), that clears the selection without the keyboard focus.
#include "WaylandPart.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include "WaylandClient.h"

namespace Platform::Wayland {
namespace {

constexpr const char *TextMime = "text/plain;charset=utf-8";

bool eraseByDataControl(Client &client, bool ownSelection, const QString &secret)
{
    if (ownSelection) {
        if (client.hasSelection()) client.clearSelection();
        return true;
    }
    if (secret.isEmpty()) return true;
    // Another owner answers from its own process: read its text, and take
    // it off only when it is the secret.
    const QByteArray expected = secret.toUtf8();
    const QByteArray now = client.readSelection(TextMime, 1000, expected.size());
    if (now == expected) client.clearSelection();
    return true;
}

// Without the keyboard focus a client sees no other owner's selection, and
// some compositors (mutter) ignore its own: wl-paste and wl-copy take the
// focus for a moment. wl-copy offers the empty text in place of the
// selection; a clipboard manager keeps that copy instead.
QByteArray readThroughWlPaste(qsizetype maxBytes)
{
    QProcess paste;
    paste.setStandardInputFile(QProcess::nullDevice());
    paste.setStandardErrorFile(QProcess::nullDevice());
    // Any text type (weston's copy offers "text/plain" alone); a picture or
    // files are never the secret.
    paste.start(QStringLiteral("wl-paste"),
                {QStringLiteral("--no-newline"), QStringLiteral("--type"), QStringLiteral("text")});
    if (!paste.waitForStarted(2000)) return {};
    if (!paste.waitForFinished(3000)) {
        paste.kill();
        paste.waitForFinished(1000);
        return {};
    }
    return paste.readAllStandardOutput().left(maxBytes + 1);
}

void replaceThroughWlCopy()
{
    QProcess copy;
    copy.setStandardInputFile(QProcess::nullDevice());
    copy.setStandardOutputFile(QProcess::nullDevice());
    copy.setStandardErrorFile(QProcess::nullDevice());
    copy.start(QStringLiteral("wl-copy"), {});
    if (copy.waitForStarted(2000)) copy.waitForFinished(3000);
}

void answerForAMoment()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

// The empty text, not an offer of nothing: mutter keeps its copy of the
// password when the new owner offers no text.
void replaceWithEmptyText(bool atExit)
{
    auto *empty = new QMimeData;
    empty->setText(QString());
    QGuiApplication::clipboard()->setMimeData(empty, QClipboard::Clipboard);
    // The compositor's clipboard manager reads the new owner before it drops
    // its copy: an owner gone before it answers leaves the copy standing.
    if (atExit) answerForAMoment();
}

}  // namespace

bool eraseFromClipboard(bool native, bool ownSelection, const QString &secret, bool atExit)
{
    if (native) {
        Client *client = Client::instance();
        if (client && client->hasDataControl()) return eraseByDataControl(*client, ownSelection, secret);
    }
    if (!ownSelection) {
        // An X11 owner's text can be read without focus.
        if (!native) {
            const QMimeData *now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
            if (!secret.isEmpty() && now && now->hasText() && now->text() == secret)
                replaceWithEmptyText(atExit);
            return true;
        }
        // Another owner here may be the compositor with its own copy of the
        // secret: weston takes one at once and serves it in the program's
        // place. Other text stays.
        if (!secret.isEmpty()) {
            const QByteArray expected = secret.toUtf8();
            if (readThroughWlPaste(expected.size()) == expected) replaceThroughWlCopy();
        }
        return true;
    }
    // The X11 selection is replaced without focus.
    if (!native) {
        replaceWithEmptyText(atExit);
        return true;
    }
    // Not so the Wayland one: Qt would withdraw the program's offer even
    // when the compositor refuses the new one (no focus, or a serial no newer
    // than the offer's), and the compositor's copy would come back. The offer
    // answers with nothing from now on (the caller's data); at the end it is
    // replaced before this program takes it with it.
    if (atExit) replaceThroughWlCopy();
    return true;
}

}  // namespace Platform::Wayland
