#pragma once
// What the window puts on the clipboard. A secret is marked so clipboard
// histories skip it, and leaves the clipboard after a delay, but only while
// the clipboard still holds it: what the user copied meanwhile stays.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class SecretMimeData;

class ClipboardHelper : public QObject {
    Q_OBJECT
public:
    explicit ClipboardHelper(QObject *parent);

    // text: code page 932 bytes. eraseSeconds counts for a secret only; 0 or
    // less keeps it. A new secret restarts the delay.
    void copy(const QByteArray &text, bool secret, int eraseSeconds);
    // A secret copied last is still waiting to be erased.
    bool erasePending() const { return m_eraseTimer.isActive(); }
    // The window closes: nothing it copied stays behind.
    void clearOnExit();

private:
    void watch(const QString &text, int seconds);
    void erase();

    QTimer m_eraseTimer;  // single shot: no wake-up while nothing waits
    QString m_copiedSecret;
    QPointer<SecretMimeData> m_secretData;  // owned by the clipboard while it holds it
};
