#include "ActiveWindowTimer.h"

#include <QTimer>

#include "Foreground.h"

namespace Platform {

ActiveWindowTimer::ActiveWindowTimer(int intervalMs, QObject *parent) : QObject(parent)
{
    FAnnounced = CurrentForeground().WatchActiveWindow(this, [this] { Announce(); });
    FClock = new QTimer(this);
    FClock->setInterval(intervalMs);
    // With announcements, one look an interval after the start, as the clock's
    // first tick: the active window may have changed while no one listened.
    FClock->setSingleShot(FAnnounced);
    connect(FClock, &QTimer::timeout, this, &ActiveWindowTimer::Announce);
}

void ActiveWindowTimer::start()
{
    FActive = true;
    FClock->start();
}

void ActiveWindowTimer::stop()
{
    FActive = false;
    FClock->stop();
}

void ActiveWindowTimer::Announce()
{
    if (FActive) emit timeout();
}

}  // namespace Platform
