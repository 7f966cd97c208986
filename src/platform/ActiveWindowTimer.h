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
    bool isActive() const { return FActive; }
    // Whether announcements drive it (no clock), for tests.
    bool announced() const { return FAnnounced; }

signals:
    void timeout();

private:
    void Announce();

    QTimer *FClock = nullptr;
    bool FActive = false;
    bool FAnnounced = false;
};

}  // namespace Platform
