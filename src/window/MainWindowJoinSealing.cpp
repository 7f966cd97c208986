// MainWindow: a window left with readable files when another machine turned
// encryption on in the shared folder moves into the sealed file, so the rows
// it has not written yet are merged there instead of lost.
#include <QFileInfo>
#include "CodePage.h"
#include "Dialogs.h"
#include "LineFile.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "SealedFile.h"
#include "WindowMessages.h"
#include "WindowSettings.h"

bool MainWindow::encryptedElsewhere() const
{
    if (m_sealed) return false;
    // As this session found the files it is no news.
    if (QFileInfo::exists(m_encPathName) && !m_sealedFileAtOpen) return true;
    auto disk = SectionStore::create(m_iniPathName);
    if (!disk) return false;
    disk->writeOnDestroy = false;
    return disk->readBool("Config", "Crypt") && !m_cryptAtOpen;
}

bool MainWindow::joinSealing()
{
    const QString title = QString::fromUtf8(caption);
    const auto refuse = [&] {
        if (!m_encryptedElsewhere)
            Dialogs::tell(this, WindowMessages::encryptedElsewhere(), title, Dialogs::BoxIcon::Warning);
        m_encryptedElsewhere = true;
        return false;
    };
    // "Crypt" may come before the sealed file does: tried again at the next write.
    QByteArray bytes;
    if (!QFileInfo::exists(m_encPathName) || !SealedFile::init()
        || !LineFile::readFileBytes(m_encPathName, &bytes, nullptr))
        return refuse();
    // The other machine sealed it with the startup password both share;
    // asked for when that does not open it (changed there too).
    SealedFile::OpenResult opened;
    const auto tryOpen = [&](const QByteArray &candidate) {
        const SecretBytes secret = SecretBytes::fromBytes(candidate);
        runOffThread([&] { opened = SealedFile::open(bytes, secret); });
        return opened.status;
    };
    QByteArray password = m_startPassword;
    SealedFile::Status status =
        password.size() >= 3 ? tryOpen(password) : SealedFile::Status::WrongPasswordOrDamaged;
    QString prompt = WindowMessages::encryptedElsewherePrompt();
    while (status == SealedFile::Status::WrongPasswordOrDamaged && !m_rechecking) {
        SealedFile::wipe(password);
        QString typed;
        if (!Dialogs::askPassword(this, prompt, title, typed)) break;
        if (!Platform::toCodePage(typed.trimmed(), &password)) password.clear();
        typed.fill(QChar(u' '));
        status = tryOpen(password);
        prompt = WindowMessages::encryptedElsewherePrompt() + QStringLiteral("\n\n") + WindowMessages::passwordMismatch();
    }
    if (status != SealedFile::Status::Ok) {
        // Cancelled, or a damaged file or one of a newer program.
        SealedFile::wipe(password);
        SealedFile::wipe(bytes);
        return refuse();
    }
    SealedFile::wipe(bytes);
    opened.text.clear();
    // The text last read stays the merge's base; the store writes the sealed
    // file from now on, and the next read takes the other machine's rows in.
    m_sealKey = std::move(opened.key);
    SealedFile::wipe(m_startPassword);
    m_startPassword = password;
    SealedFile::wipe(password);
    m_accountStore->writeOnDestroy = false;
    m_accountStore = sealedStore(m_accountStore->diskText());
    m_sealed = true;
    m_encryptedElsewhere = false;
    m_joinedSealing = true;
    m_turnedOnNow = true;  // this program's readable copies go as at a turn-on here
    WindowSettings::forgetStartPassword(*m_configStore);
    WindowSettings::writeEncryptAccounts(*m_configStore, true);
    commonSettings();
    m_pageSettings.encryptAccounts = true;
    showCommonSettings();
    m_login->refuseNoPassword();
    removeReadableCopies();
    // Not in the middle of a close: it says what it did once every file is written.
    if (!m_closed) tellJoinedSealing();
    return true;
}

void MainWindow::tellJoinedSealing()
{
    if (!m_joinedSealing || m_displayGone) return;
    m_joinedSealing = false;
    Dialogs::tell(this, WindowMessages::joinedSealing(m_encPathName), QString::fromUtf8(caption),
                  Dialogs::BoxIcon::Information);
}
