#include "PasswordCheck.h"

#include <QHash>

#include "CodePage.h"
#include "PasswordStrength.h"

QList<PasswordFinding> checkPasswords(const AccountBook &book, const std::array<int, AccountBook::TabCount> &shownRows)
{
    auto rowsOf = [&](int tab) { return qMin(book.count(tab), shownRows[tab]); };
    QHash<QByteArray, int> uses;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int i = 0; i < rowsOf(t); ++i)
            if (const QByteArray &password = book.rows(t)[i].password; !password.isEmpty())
                ++uses[password];

    QList<PasswordFinding> findings;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int i = 0; i < rowsOf(t); ++i) {
            const AccountEntry &entry = book.rows(t)[i];
            if (entry.isEmpty())
                continue;
            PasswordFinding finding;
            finding.tab = t;
            finding.row = i + 1;
            finding.access = entry.access;
            if (entry.password.isEmpty()) {
                finding.problems = PasswordFinding::Empty;
            } else {
                if (const int n = uses.value(entry.password); n > 1) {
                    finding.problems |= PasswordFinding::Reused;
                    finding.sharedWith = n - 1;
                }
                if (entry.password == entry.userId)
                    finding.problems |= PasswordFinding::SameAsUserId;
                const QStringList words = {Platform::fromCodePage(entry.userId), Platform::fromCodePage(entry.access)};
                if (PasswordStrength::isWeak(PasswordStrength::estimate(Platform::fromCodePage(entry.password), words).level))
                    finding.problems |= PasswordFinding::Weak;
            }
            if (finding.problems)
                findings.append(finding);
        }
    return findings;
}
