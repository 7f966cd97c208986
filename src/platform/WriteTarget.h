#pragma once
// Which file a write to a name lands in. Qt Core only: the core may use it.
#include <QString>

namespace Platform {

// The file a safe write replaces: the name itself, or the end of the
// symbolic links it leads through. A link that another user owns (root
// aside) is never followed: it would let them choose which of this user's
// files is replaced. false and reason set then.
bool resolveWriteTarget(const QString &fileName, QString *target, QString *reason);

}  // namespace Platform
