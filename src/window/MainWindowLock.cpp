// MainWindow: the lock when left alone: after the set minutes without a key
// or the mouse in the program, the account view goes back to the login view.
#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <QClipboard>
#include <QDialog>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>

#include "AccountGrid.h"
#include "Dialogs.h"
#include "FindBar.h"
#include "LineFile.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "PasswordCheckDialog.h"
#include "RowMenu.h"
#include "SettingsPage.h"
#include "Util.h"

namespace {

// Any key or mouse input anywhere in the program counts as use.
class InputWatch : public QObject {
public:
    InputWatch(std::function<void()> onInput, QObject *parent) : QObject(parent), m_onInput(std::move(onInput)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            m_onInput();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_onInput;
};

int &minuteMs()
{
    static int ms = 60 * 1000;
    return ms;
}

}  // namespace

void MainWindow::setLockMinuteForTests(int ms) { minuteMs() = ms; }

bool MainWindow::lockOffered() const
{
    // Without a startup password (or in no-password mode) the lock would
    // open again at once: it protects nothing.
    return m_sealed || (m_startPassword.size() >= 3 && !m_login->noPasswordNextTime());
}

void MainWindow::startLockTimer()
{
    if (!m_lockTimer) {
        m_lockTimer = new QTimer(this);
        m_lockTimer->setObjectName(QStringLiteral("lockTimer"));
        m_lockTimer->setSingleShot(true);
        m_lockTimer->setTimerType(Qt::PreciseTimer);  // a restart shows at once in its remaining time
        connect(m_lockTimer, &QTimer::timeout, this, &MainWindow::lockAccountView);
        m_inputWatch = new InputWatch([this] { if (m_mainOpen) m_lockTimer->start(); }, this);
    }
    const int minutes = commonSettings().lockMinutes;
    qApp->removeEventFilter(m_inputWatch);
    if (minutes <= 0 || !m_mainOpen || !lockOffered()) {
        m_lockTimer->stop();
        return;
    }
    // At most a day of minutes: a QTimer counts milliseconds in an int.
    m_lockTimer->setInterval(qMin(minutes, 24 * 60) * minuteMs());
    m_lockTimer->start();
    qApp->installEventFilter(m_inputWatch);
}

void MainWindow::closeOpenBoxes()
{
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible()) dialog->reject();
}

namespace {

// The fields, each as its length (4 bytes) and its bytes.
QByteArray packEntry(const AccountEntry &entry)
{
    QByteArray packed;
    for (AccountField field : AccountEntry::Fields) {
        const QByteArray value = entry.field(field);
        const quint32 n = quint32(value.size());
        for (int i = 0; i < 4; ++i) packed.append(char((n >> (8 * i)) & 0xff));
        packed.append(value);
    }
    return packed;
}

bool unpackEntry(QByteArrayView packed, AccountEntry *entry)
{
    qsizetype at = 0;
    for (AccountField field : AccountEntry::Fields) {
        if (packed.size() - at < 4) return false;
        quint32 n = 0;
        for (int i = 0; i < 4; ++i) n |= quint32(uchar(packed[at + i])) << (8 * i);
        at += 4;
        if (qsizetype(n) > packed.size() - at) return false;
        entry->setField(field, packed.sliced(at, n).toByteArray());
        at += n;
    }
    return at == packed.size();
}

void wipeEntry(AccountEntry &entry)
{
    for (QByteArray &value : entry.texts) SealedFile::wipe(value);
}

}  // namespace

void MainWindow::keepPageEdits()
{
    m_keptEditTab = -1;
    m_keptEdit.clear();
    m_keptEditSealed.clear();
    if (!m_inSettings || !m_settings || !m_currentGrid) return;
    const int tab = m_currentGrid->tab(), row = m_currentGrid->currentRow();
    AccountEntry typed = m_settings->entry();
    const AccountEntry *saved = m_book.entry(tab, row);
    const bool changed = saved ? !(typed == *saved) : !typed.isEmpty();
    if (changed) {
        QByteArray packed = packEntry(typed);
        // Sealed only once the lock's writes are done (sealKeptEdit): they may
        // fail and keep the page open, or turn the sealing on or off.
        m_keptEdit = SecretBytes::fromBytes(packed);
        SealedFile::wipe(packed);
        if (!m_keptEdit.isEmpty()) m_keptEditTab = tab, m_keptEditRow = row;
    }
    wipeEntry(typed);
}

void MainWindow::sealKeptEdit()
{
    // Sealed, only the file's key (derived again at the unlock) opens it;
    // the plain file's accounts are on the disk as they are anyway.
    if (!m_sealed || m_keptEditTab < 0 || m_keptEdit.isEmpty()) return;
    m_keptEditSealed = SealedFile::seal(m_keptEdit.view(), m_sealKey);
    m_keptEdit.clear();
    if (m_keptEditSealed.isEmpty()) m_keptEditTab = -1;
}

void MainWindow::restorePageEdits()
{
    if (m_keptEditTab < 0 || m_keptEdit.isEmpty()) {
        m_keptEditTab = -1;
        m_keptEdit.clear();
        return;
    }
    AccountEntry entry;
    const bool ok = unpackEntry(m_keptEdit.view(), &entry);
    const int tab = m_keptEditTab;
    m_keptEdit.clear();
    m_keptEditTab = -1;
    if (!ok) return;
    // The page as it was: the same row, the typed fields, still unsaved.
    m_grids[tab]->setCurrentRow(m_keptEditRow);
    m_currentGrid = m_grids[tab];
    m_tabs->setCurrentIndex(SettingsTabIndex);
    if (m_inSettings) settingsPage()->showEntry(entry);
    wipeEntry(entry);
}

void MainWindow::lockAccountView()
{
    if (!m_mainOpen || m_closed) return;
    // The code that opened a box, a dialog or a menu may still use what the
    // lock releases: they are closed first (each answers as cancelled), and
    // the lock follows once the code waiting in them has returned. Input
    // meanwhile starts the count anew.
    if (Dialogs::openDialogs() > 0 || QApplication::activePopupWidget() || m_busy) {
        if (!m_busy) closeOpenBoxes();
        QTimer::singleShot(50, this, [this] {
            if (!m_lockTimer->isActive()) lockAccountView();
        });
        return;
    }
    // The password check's report, open beside the window, names rows.
    for (PasswordCheckDialog *report : findChildren<PasswordCheckDialog *>()) report->close();
    keepPageEdits();
    if (m_inSettings) {
        // Unasked: the page's edits are kept over the lock.
        const QScopedValueRollback unasked(m_leaveUnasked, true);
        m_tabs->setCurrentIndex(m_currentGrid ? m_currentGrid->tab() : 0);  // its values applied
    }
    // (Leaving the settings page started the count again.)
    qApp->removeEventFilter(m_inputWatch);
    m_lockTimer->stop();
    if (m_findBar) m_findBar->hide();

    // Written as the close writes them; the clipboard keeps its own delay.
    const bool rowsWritten = writeAccountsMerged(nullptr, true);
    switchSealing();
    writeConfiguration();
    const bool accountsWritten = rowsWritten && (m_encryptedElsewhere || m_accountStore->updateFile(true));
    const bool configWritten = accountsWritten && writeConfigurationMerged();
    tellSwitchFailed();
    tellJoinedSealing();
    // Rows that the other machine's sealed file does not hold yet would go with the lock.
    if (!configWritten || (m_encryptedElsewhere && hasUnwrittenRows())) {
        // Said by the write's box; the accounts stay open rather than lost,
        // and the lock is tried again after the set minutes.
        restorePageEdits();
        startLockTimer();
        return;
    }
    m_accountStore.reset();
    m_configStore.reset();
    sealKeptEdit();

    // The accounts leave memory, the models and the page's fields (which
    // screen readers read, hidden or not); a sealed file's key and password too.
    for (AccountGrid *g : m_grids) g->accounts().setRows({});
    if (m_settings) m_settings->wipeSecrets();
    if (m_findBar) m_findBar->clearText();
    // Text selected in a field went to the X primary selection, which any
    // program reads; ours goes (a copy asked for keeps its own delay).
    if (QClipboard *board = QGuiApplication::clipboard(); board->supportsSelection() && board->ownsSelection())
        board->clear(QClipboard::Selection);
    m_sealKey = SealKey();
    SealedFile::wipe(m_startPassword);
    m_mainOpen = false;
    m_rowsChanged = false;
    m_rowMenu->enableRowCommands(false);
    m_tabs->hide();

    QString error;
    // Sealed elsewhere and not joined: the unlock opens that file with the password.
    if (m_encryptedElsewhere && QFileInfo::exists(m_encPathName)) {
        m_sealed = true;
        m_encryptedElsewhere = false;
    }
    m_configStore = SectionStore::create(m_iniPathName, &error);
    if (m_configStore && !m_sealed) m_accountStore = SectionStore::create(m_secPathName, &error);
    if (!m_configStore || (!m_sealed && !m_accountStore)) {
        // Gone or unreadable meanwhile: nothing more is written, the program ends.
        if (m_configStore) m_configStore->writeOnDestroy = false;
        m_accountStore.reset();
        m_configStore.reset();
        Dialogs::tell(this, error, QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
        m_closed = true;
        close();
        return;
    }
    if (!m_sealed) m_startPassword = WindowSettings::readStartPassword(*m_configStore);
    // Sealed at this lock perhaps: the file needs the password at every login.
    if (m_sealed) m_login->refuseNoPassword();
    m_login->clearPassword();
    m_login->setEnabled(true);
    m_login->setLocked(true);
    m_login->setGeometry(rect());
    m_login->show();
    m_login->raise();
    showLogin();
}
