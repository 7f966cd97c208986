// MainWindow: its place and size on the screen, and the smallest size of the
// account view.
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>

#include "Foreground.h"
#include "MainWindow.h"

// The frame's share of the outer size; 0 x 0 before the window manager has
// framed the window. A frame may be a title bar alone, without side borders
// (Wine under openbox reports 0, 23, 0, 0).
static QSize outerFrameMargins(const QWidget *w)
{
    const QWindow *window = w->windowHandle();
    if (!window || !window->handle()) return {0, 0};
    const QMargins m = window->frameMargins();
    QSize frame(m.left() + m.right(), m.top() + m.bottom());
    if (frame.isNull()) frame = w->frameGeometry().size() - w->size();
    return frame.width() >= 0 && frame.height() >= 0 ? frame : QSize(0, 0);
}

// A stored place is kept when a screen shows it whole; otherwise it is brought
// inside the available area of the screen it was on. A huge stored size would
// otherwise stall the program (and be written back at every close).
static QRect fitOnScreen(int left, int top, int width, int height)
{
    QScreen *screen = nullptr;
    const qint64 cx = qint64(left) + width / 2, cy = qint64(top) + height / 2;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        if (left >= a.left() && top >= a.top() && qint64(left) + width <= qint64(a.left()) + a.width()
            && qint64(top) + height <= qint64(a.top()) + a.height())
            return QRect(left, top, width, height);
        if (!screen && cx >= a.left() && cx <= a.right() && cy >= a.top() && cy <= a.bottom()) screen = s;
    }
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        const WindowLayout byDefault;
        return QRect(byDefault.left, byDefault.top, byDefault.width, byDefault.height);
    }
    const QRect a = screen->availableGeometry();
    const int w = qMin(width, a.width()), h = qMin(height, a.height());
    const int x = int(qBound(qint64(a.left()), qint64(left), qint64(a.left()) + a.width() - w));
    const int y = int(qBound(qint64(a.top()), qint64(top), qint64(a.top()) + a.height() - h));
    return QRect(x, y, w, h);
}

void MainWindow::placeWindow(int left, int top, int width, int height)
{
    const QRect outer = fitOnScreen(left, top, width, height);
    m_pendingOuter = outer;
    move(outer.topLeft());
    resize(outer.size());
    // A shown window keeps the place the compositor gave the login view and
    // would grow off the screen (or out of its tile): shown anew, it is
    // placed, or tiled, anew.
    if (Platform::compositorPlacesWindows() && windowHandle() && windowHandle()->isExposed()) {
        hide();
        show();
    }
    // Not framed yet: the frame asked of the window manager sizes it now, so
    // that its first paint is its last (no full repaint once framed).
    if (windowHandle() && !windowHandle()->isExposed() && outerFrameMargins(this).isNull()) {
        const QMargins m = Platform::frameBeforeMap(this);
        m_expectedFrame = QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    fixFrameSize();  // never from a resize or move handler: it resizes
    if (!m_pendingOuter.isValid() && !m_guessedOuter.isValid()) return;
    // Until the window manager has framed the window its frame is unknown and
    // the place is taken as the client's. The frame arrives without an event
    // of its own: look for it for a few seconds and correct once.
    auto *poll = new QTimer(this);
    poll->setInterval(25);
    auto triesLeft = std::make_shared<int>(200);
    connect(poll, &QTimer::timeout, this, [this, poll, triesLeft] {
        fixFrameSize();
        if (--*triesLeft <= 0) m_pendingOuter = m_guessedOuter = QRect();
        if (!m_pendingOuter.isValid() && !m_guessedOuter.isValid()) {
            poll->stop();
            poll->deleteLater();
            applyMinimumSize();
        }
    });
    poll->start();
}

void MainWindow::fixFrameSize()
{
    if (!isVisible()) return;
    if (m_guessedOuter.isValid()) {
        // Sized by the frame the window manager said it would give: once
        // framed, corrected only if the frame is another.
        const QSize real = outerFrameMargins(this);
        if (real.isNull()) return;
        m_pendingOuter = real != m_expectedFrame ? m_guessedOuter : QRect();
        m_guessedOuter = QRect();
        if (!m_pendingOuter.isValid()) return;
    }
    if (!m_pendingOuter.isValid()) return;
    QSize frame = outerFrameMargins(this);
    if (frame.isNull() && !m_expectedFrame.isNull()) {
        frame = m_expectedFrame;
        m_guessedOuter = m_pendingOuter;
    }
    if (frame.isNull()) return;  // not framed yet
    const QRect outer = m_pendingOuter;
    m_pendingOuter = QRect();
    setMinimumSize(0, 0);
    resize(outer.size() - frame);
    // Qt may believe the window is already there (the place set before the
    // frame existed): ask the window manager again in any case.
    move(outer.topLeft());
    windowHandle()->setFramePosition(outer.topLeft());
    applyMinimumSize();
}

void MainWindow::applyMinimumSize()
{
    if (!m_mainOpen || m_pendingOuter.isValid()) return;
    // 688 x 310 outside; a smaller restored window is not enlarged.
    QSize frame = outerFrameMargins(this);
    if (frame.isNull()) frame = m_expectedFrame;
    const QSize wanted = QSize(688, 310) - frame;
    const QSize minimum(qMin(wanted.width(), qMax(minimumWidth(), width())),
                        qMin(wanted.height(), qMax(minimumHeight(), height())));
    // From the first resize from outside (a drag of the border) the full
    // minimum holds, as on Windows, where it bounds every drag.
    const QSize target = m_fullMinimum ? wanted : minimum;
    if (target != minimumSize()) setMinimumSize(target);
}
