/*
 * Counts how often each password occurs in the shown rows of all tabs, then goes over the rows
 * again and builds findings from the counts and the row's own fields. Two passes are needed
 * because a row's password may be repeated only further down.
 */
#include "PasswordCheck.h"

#include <QHash>

#include "CodePage.h"
#include "PasswordStrength.h"

QList<PasswordFinding> checkPasswords(const AccountBook &book, const std::array<int, AccountBook::TabCount> &shownRows)
{
    // Both passes use this bound, so a row beyond the shown ones neither gets a finding nor counts
    // as a reuse.
    auto rowsOf = [&](int tab) { return qMin(book.count(tab), shownRows[tab]); };
    QHash<QByteArray, int> uses;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int i = 0; i < rowsOf(t); ++i)
            if (const QByteArray &password = book.rows(t)[i].field(AccountField::Password); !password.isEmpty())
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
            finding.access = entry.field(AccountField::Access);
            const QByteArray &password = entry.field(AccountField::Password);
            const QByteArray &userId = entry.field(AccountField::UserId);
            if (password.isEmpty()) {
                finding.problems = PasswordFinding::Empty;
            } else {
                // The count includes this row, so a password in three rows gives each of them a
                // sharedWith of 2.
                if (const int n = uses.value(password); n > 1) {
                    finding.problems |= PasswordFinding::Reused;
                    finding.sharedWith = n - 1;
                }
                if (password == userId)
                    finding.problems |= PasswordFinding::SameAsUserId;
                // The row's own user ID and destination go into the estimate as words to compare
                // the password with.
                const QStringList words = {Platform::fromCodePage(userId), Platform::fromCodePage(finding.access)};
                if (PasswordStrength::isWeak(PasswordStrength::estimate(Platform::fromCodePage(password), words).level))
                    finding.problems |= PasswordFinding::Weak;
            }
            if (finding.problems)
                findings.append(finding);
        }
    return findings;
}
