#include "ActiveWindowTimer.h"

#include <QTimer>

#include "Foreground.h"

namespace Platform {

ActiveWindowTimer::ActiveWindowTimer(int intervalMs, QObject *parent) : QObject(parent)
{
    m_announced = currentForeground().watchActiveWindow(this, [this] { announce(); });
    m_clock = new QTimer(this);
    m_clock->setInterval(intervalMs);
    // With announcements, one look an interval after the start, as the clock's
    // first tick: the active window may have changed while no one listened.
    m_clock->setSingleShot(m_announced);
    connect(m_clock, &QTimer::timeout, this, &ActiveWindowTimer::announce);
}

void ActiveWindowTimer::start()
{
    m_active = true;
    m_clock->start();
}

void ActiveWindowTimer::stop()
{
    m_active = false;
    m_clock->stop();
}

void ActiveWindowTimer::announce()
{
    if (m_active) emit timeout();
}

}  // namespace Platform
