#include "ActiveWindowTimer.h"

#include <QTimer>

#include "Platform.h"

namespace Platform {

ActiveWindowTimer::ActiveWindowTimer(int intervalMs, QObject *parent) : QObject(parent)
{
    FAnnounced = CurrentForeground().WatchActiveWindow(this, [this] { Announce(); });
    if (FAnnounced) return;
    FClock = new QTimer(this);
    FClock->setInterval(intervalMs);
    connect(FClock, &QTimer::timeout, this, &ActiveWindowTimer::timeout);
}

void ActiveWindowTimer::start()
{
    FActive = true;
    if (FClock) {
        FClock->start();
        return;
    }
    // The active window may have changed while no one listened: one look now.
    QMetaObject::invokeMethod(this, &ActiveWindowTimer::Announce, Qt::QueuedConnection);
}

void ActiveWindowTimer::stop()
{
    FActive = false;
    if (FClock) FClock->stop();
}

void ActiveWindowTimer::Announce()
{
    if (FActive) emit timeout();
}

}  // namespace Platform
