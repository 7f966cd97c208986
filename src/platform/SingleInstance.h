#pragma once
// One running instance per user; a later start brings the first forward.
#include <QByteArray>
#include <QString>
#include <functional>

namespace Platform {

// Called before the application object exists. First: the lock is held
// until exit. Other: another instance runs and has come forward; the caller
// exits 0. Elsewhere: it runs on another display or session and was asked to
// come forward there; message says where, and the caller shows it. Blocked:
// no lock could be taken (a folder or lock file of another user, or a holder
// that does not answer in time); message says so, naming the file (and the
// holder's process id), and the caller shows it and exits 1.
enum class InstanceStart { First, Other, Blocked, Elsewhere };
InstanceStart becomeFirstInstance(QString *message = nullptr);
// In the first instance, once the main window exists: calls raise() when a
// later start asks the window to come forward, with the later start's
// XDG_ACTIVATION_TOKEN or else its DESKTOP_STARTUP_ID (empty when it had
// neither).
void listenForLaterStarts(std::function<void(const QByteArray &activationToken)> raise);

}  // namespace Platform
