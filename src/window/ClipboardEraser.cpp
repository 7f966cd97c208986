#include "ClipboardEraser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <climits>

ClipboardEraser::ClipboardEraser(QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &ClipboardEraser::erase);
}

void ClipboardEraser::watch(const QString &text, int seconds)
{
    // An empty text cannot be told from another program's picture or files.
    if (seconds <= 0 || text.isEmpty()) {
        timer.stop();
        copied.clear();
        return;
    }
    copied = text;
    timer.start(int(qMin<qint64>(qint64(seconds) * 1000, INT_MAX)));
}

void ClipboardEraser::erase()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *now = clipboard->mimeData(QClipboard::Clipboard);
    // Another program's copy (or our user ID since) differs and is left alone.
    if (now && now->hasText() && now->text() == copied) clipboard->clear(QClipboard::Clipboard);
    copied.clear();
}
