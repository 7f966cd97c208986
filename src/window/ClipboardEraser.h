#pragma once
// Takes a copied password off the clipboard after a delay, and only while the
// clipboard still holds it: what the user copied meanwhile stays.
#include <QObject>
#include <QString>
#include <QTimer>

class ClipboardEraser : public QObject {
    Q_OBJECT
public:
    explicit ClipboardEraser(QObject *parent = nullptr);

    // text has just been put on the clipboard; a delay of 0 or less keeps it.
    // A new call restarts the delay.
    void watch(const QString &text, int seconds);
    bool pending() const { return timer.isActive(); }

private:
    void erase();

    QTimer timer;  // single shot: no wake-up while nothing waits
    QString copied;
};
