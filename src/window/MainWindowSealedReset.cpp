// MainWindow: a new startup password for the sealed accounts.
#include "CodePage.h"
#include "Dialogs.h"
#include "LineFile.h"
#include "MainWindow.h"
#include "Util.h"
#include "WindowMessages.h"

// Loops until two entries agree or a box is cancelled. Only a true return fills fresh, and
// takePassword has by then trimmed it and found it at least 3 bytes long and within the code page.
bool MainWindow::askNewPassword(QByteArray *fresh)
{
    const QString title = QString::fromUtf8(caption);
    for (;;) {
        QString typed;
        if (!Dialogs::askPassword(this, WindowMessages::newPasswordPrompt(), title, typed)) return false;
        QByteArray first;
        QString why;
        const bool taken = takePassword(typed, &first, &why);
        typed.fill(QChar(u' '));
        if (!taken) {
            showWarning(why);  // and asked again
            continue;
        }
        QString again;
        if (!Dialogs::askPassword(this, WindowMessages::confirmPasswordPrompt(), title, again)) {
            SealedFile::wipe(first);
            return false;
        }
        QByteArray second;
        QString ignored;
        // The reason for a refusal goes unused: first has at least 3 bytes, so a refused or
        // shorter second entry fails the comparison below and gets the same warning as a slip.
        takePassword(again, &second, &ignored);
        again.fill(QChar(u' '));
        const bool same = !second.isEmpty() && second == first;
        SealedFile::wipe(second);
        if (!same) {
            SealedFile::wipe(first);
            showWarning(WindowMessages::passwordsDiffer());
            continue;
        }
        *fresh = first;
        SealedFile::wipe(first);
        return true;
    }
}

// Proves the current password by opening the file on the disk, asks for the new one, then seals,
// writes and reads back off the window's thread. Session members change only after that succeeded,
// so a cancel or failure before it leaves key and password as they were.
void MainWindow::resealWithNewPassword()
{
    const QString title = QString::fromUtf8(caption);
    QString typed;
    if (!Dialogs::askPassword(this, WindowMessages::currentPasswordPrompt(), title, typed)) return;
    QByteArray raw;
    const bool fits = Platform::toCodePage(typed, &raw);
    typed.fill(QChar(u' '));
    // Text the code page cannot hold becomes an empty password, which takes the same path through
    // the open as a mistyped one.
    QByteArray current = fits ? trimBytes(raw) : QByteArray();
    SealedFile::wipe(raw);

    // These bytes serve twice: the current password is tested on them, and they are written back
    // if the new file fails its check.
    QByteArray old;
    QString error;
    if (!LineFile::readFileBytes(m_encPathName, &old, &error)) {
        SealedFile::wipe(current);
        Dialogs::tell(this, error, title, Dialogs::BoxIcon::Error);
        return;
    }
    SealedFile::OpenResult opened;
    {
        const SecretBytes secret = SecretBytes::fromBytes(current);
        SealedFile::wipe(current);
        runOffThread([&] { opened = SealedFile::open(old, secret); });
    }
    if (opened.status == SealedFile::Status::WrongPasswordOrDamaged) {
        showWarning(WindowMessages::passwordMismatch());
        return;
    }
    if (opened.status != SealedFile::Status::Ok) {
        Dialogs::tell(this, WindowMessages::sealedFileUnopenable(m_encPathName, opened.status), title, Dialogs::BoxIcon::Error);
        return;
    }

    QByteArray fresh;
    if (!askNewPassword(&fresh)) return;
    // While logged in, the store holds the newest text; otherwise the file does.
    QByteArray text = m_accountStore ? m_accountStore->buildText()
                                     : QByteArray(opened.text.view().data(), opened.text.size());
    opened.text.clear();
    const SecretBytes password = SecretBytes::fromBytes(fresh);
    SealKey key;
    bool done = false;
    const KdfParams params = newKeyParams();
    const QString encPath = m_encPathName;
    // The references stay valid because runOffThread returns only when the work has ended. The
    // work shows no box itself and reports through done alone.
    runOffThread([&] {
        key = SealedFile::newKey(password, params);
        // An invalid key gives empty bytes, so done turns false before anything is written.
        const QByteArray bytes = key.isValid() ? SealedFile::seal(text, key) : QByteArray();
        done = !bytes.isEmpty() && LineFile::writeFileBytes(encPath, bytes, LineFile::Access::OwnerOnly);
        if (done) {
            // Opened as the next start will: from the disk, with the new password.
            QByteArray back;
            done = LineFile::readFileBytes(encPath, &back, nullptr);
            if (done) {
                const SealedFile::OpenResult check = SealedFile::open(back, password);
                done = check.status == SealedFile::Status::Ok && check.text.view() == QByteArrayView(text);
            }
            if (!done) LineFile::writeFileBytes(encPath, old, LineFile::Access::OwnerOnly);
        }
    });
    SealedFile::wipe(text);
    if (!done) {
        SealedFile::wipe(fresh);
        Dialogs::tell(this, WindowMessages::passwordUnchanged(m_encPathName), title, Dialogs::BoxIcon::Error);
        return;
    }
    if (!m_keptEditSealed.isEmpty()) {
        // The settings page's row kept over the lock was sealed with the old
        // key: it moves to the new one, or the unlock could not open it.
        const SealedFile::OpenResult kept = SealedFile::openWithKey(m_keptEditSealed, opened.key);
        // An empty result, from a failed open or a failed seal, also drops the tab number, so
        // restorePageEdits finds nothing to put back.
        m_keptEditSealed = kept.status == SealedFile::Status::Ok ? SealedFile::seal(kept.text.view(), key) : QByteArray();
        if (m_keptEditSealed.isEmpty()) m_keptEditTab = -1;
    }
    // At the lock view there is no store, and the unlock sets both members from the password typed
    // there. With a store, the new key is enough: its writer reads m_sealKey at each write. The
    // move empties key, so the kept row has to be sealed before this.
    if (m_accountStore) {
        // The session's saves and a later turn-off use the new password.
        m_sealKey = std::move(key);
        m_startPassword = fresh;
    }
    SealedFile::wipe(fresh);
    Dialogs::tell(this, WindowMessages::passwordChanged(), title, Dialogs::BoxIcon::Information);
}
