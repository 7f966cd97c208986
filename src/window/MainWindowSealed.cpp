// MainWindow: the accounts sealed with the startup password (the .enc file):
// opening it at the login and writing it.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include "Dialogs.h"
#include "LineFile.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "WindowMessages.h"

KdfParams &MainWindow::newKeyParams()
{
    static KdfParams params = KdfParams::defaults();
    return params;
}

void MainWindow::setKdfParamsForTests(const KdfParams &params) { newKeyParams() = params; }

QString MainWindow::sealedPathFor(const QString &secPath)
{
    const QFileInfo info(secPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".enc"));
}

void MainWindow::runOffThread(const std::function<void()> &work)
{
    // Argon2id takes its half second (several on a slow machine) away from
    // the window's thread; the window paints meanwhile and holds the input
    // until it is done, so nothing races the result.
    m_busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QThread *thread = QThread::create(work);
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
    m_busy = false;
}

// The password's bytes are the code page 932 text the login field holds,
// the same on every system (the field takes only what the code page has).
void MainWindow::openSealedAccounts(const QByteArray &password)
{
    const QString title = QString::fromUtf8(caption);
    QByteArray file;
    QString error;
    if (!LineFile::readFileBytes(m_encPathName, &file, &error)) {
        Dialogs::tell(this, error, title, Dialogs::BoxIcon::Error);
        m_endStatus = 1;
        close();
        return;
    }
    if (SealedFile::readHeader(file).status == SealedFile::Status::Ok && !SealedFile::init()) {
        Dialogs::tell(this, WindowMessages::sodiumMissingAtLogin(SealedFile::libraryName(), m_encPathName), title,
                      Dialogs::BoxIcon::Error);
        m_endStatus = 1;
        close();
        return;
    }
    const SecretBytes secret = SecretBytes::fromBytes(password);
    SealedFile::OpenResult opened;
    m_login->setBusy(true);
    runOffThread([&] { opened = SealedFile::open(file, secret); });
    m_login->setBusy(false);
    if (m_closed) return;  // closed meanwhile: nothing more
    if (opened.status == SealedFile::Status::WrongPasswordOrDamaged) {
        showWarning(WindowMessages::passwordMismatch());
        refuseLogin();
        return;
    }
    if (opened.status != SealedFile::Status::Ok) {
        Dialogs::tell(this, WindowMessages::sealedFileUnopenable(m_encPathName, opened.status), title, Dialogs::BoxIcon::Error);
        m_endStatus = 1;
        close();
        return;
    }
    m_sealKey = std::move(opened.key);
    QByteArray text(opened.text.view().data(), opened.text.size());
    opened.text.clear();
    m_accountStore = sealedStore(text);
    if (m_interruptedTurnOn) finishInterruptedTurnOn(text);
    SealedFile::wipe(text);
    if (!Platform::isCodePageText(m_accountStore->savedText()))
        m_accountStore->keepOriginalBeforeWrite();
    // Kept for turning the sealing off, when the password goes back into the .ini.
    m_startPassword = password;

    // The settings page's row kept over the lock opens with the file's key;
    // if the file was sealed anew elsewhere meanwhile, with the password.
    bool keptEditLost = false;
    if (!m_keptEditSealed.isEmpty()) {
        SealedFile::OpenResult edit = SealedFile::openWithKey(m_keptEditSealed, m_sealKey);
        if (edit.status == SealedFile::Status::WrongPasswordOrDamaged)
            runOffThread([&] { edit = SealedFile::open(m_keptEditSealed, secret); });
        m_keptEditSealed.clear();
        if (edit.status == SealedFile::Status::Ok) {
            m_keptEdit = std::move(edit.text);
        } else {
            // Sealed anew elsewhere with another password: the typed row is
            // gone, and the user is told rather than shown the old values.
            keptEditLost = m_keptEditTab >= 0;
            m_keptEditTab = -1;
        }
    }
    openAccountView();
    if (m_keptEditTab < 0 && !m_keptEdit.isEmpty()) m_keptEdit.clear();
    if (keptEditLost) showWarning(WindowMessages::editsNotRestored());
}

std::unique_ptr<SectionStore> MainWindow::sealedStore(const QByteArray &text)
{
    return SectionStore::fromBytes(m_encPathName, text, [this](const QByteArray &plain) {
        const QByteArray bytes = SealedFile::seal(plain, m_sealKey);
        if (bytes.isEmpty() || !LineFile::writeFileBytes(m_encPathName, bytes, LineFile::Access::OwnerOnly)) {
            LineFile::reportWriteError(m_encPathName);
            return false;
        }
        return true;
    });
}

bool MainWindow::writeSealedChecked(const QByteArray &text)
{
    const SecretBytes password = SecretBytes::fromBytes(m_startPassword);
    SealKey key;
    bool ok = false;
    const KdfParams params = newKeyParams();
    const QString encPath = m_encPathName;
    runOffThread([&] {
        key = SealedFile::newKey(password, params);
        if (!key.isValid()) return;
        const QByteArray bytes = SealedFile::seal(text, key);
        if (bytes.isEmpty() || !LineFile::writeFileBytes(encPath, bytes, LineFile::Access::OwnerOnly)) return;
        // Opened as the next start will: from the disk, with the password.
        QByteArray back;
        if (!LineFile::readFileBytes(encPath, &back, nullptr)) return;
        const SealedFile::OpenResult opened = SealedFile::open(back, password);
        ok = opened.status == SealedFile::Status::Ok && opened.text.view() == QByteArrayView(text);
    });
    if (ok) m_sealKey = std::move(key);
    return ok;
}
