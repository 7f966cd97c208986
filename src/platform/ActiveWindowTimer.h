#pragma once
// A timer for looking at the active window: where the window system
// announces each change of it, timeout() follows those announcements (once
// at start, then after every change) and nothing wakes the program while
// nothing changes (the first look comes an interval after start, as a
// clock's first tick would); elsewhere a clock of the given interval drives it.
#include <QObject>

class QTimer;

namespace Platform {

class ActiveWindowTimer : public QObject {
    Q_OBJECT
public:
    ActiveWindowTimer(int intervalMs, QObject *parent);
    void start();
    void stop();
    bool isActive() const { return m_active; }
    // Whether announcements drive it (no clock), for tests.
    bool announced() const { return m_announced; }

signals:
    void timeout();

private:
    void announce();

    QTimer *m_clock = nullptr;
    bool m_active = false;
    bool m_announced = false;
};

}  // namespace Platform
