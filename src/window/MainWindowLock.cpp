// MainWindow: the lock when left alone: after the set minutes without a key
// or the mouse in the program, the account view goes back to the login view.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>

#include "AccountGrid.h"
#include "Dialogs.h"
#include "FindBar.h"
#include "LineFile.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "RowMenu.h"
#include "SettingsPage.h"
#include "Util.h"

namespace {

// Any key or mouse input anywhere in the program counts as use.
class InputWatch : public QObject {
public:
    InputWatch(std::function<void()> onInput, QObject *parent) : QObject(parent), onInput(std::move(onInput)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            onInput();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> onInput;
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
    return sealed || (startPassword.size() >= 3 && !login->noPasswordNextTime());
}

void MainWindow::startLockTimer()
{
    if (!lockTimer) {
        lockTimer = new QTimer(this);
        lockTimer->setObjectName(QStringLiteral("lockTimer"));
        lockTimer->setSingleShot(true);
        lockTimer->setTimerType(Qt::PreciseTimer);  // a restart shows at once in its remaining time
        connect(lockTimer, &QTimer::timeout, this, &MainWindow::lockAccountView);
        inputWatch = new InputWatch([this] { if (mainOpen) lockTimer->start(); }, this);
    }
    const int minutes = commonSettings().lockMinutes;
    qApp->removeEventFilter(inputWatch);
    if (minutes <= 0 || !mainOpen || !lockOffered()) {
        lockTimer->stop();
        return;
    }
    // At most a day of minutes: a QTimer counts milliseconds in an int.
    lockTimer->setInterval(qMin(minutes, 24 * 60) * minuteMs());
    lockTimer->start();
    qApp->installEventFilter(inputWatch);
}

void MainWindow::closeOpenBoxes()
{
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible()) dialog->reject();
}

namespace {

// The four fields, each as its length (4 bytes) and its bytes.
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
    for (QByteArray *value : {&entry.access, &entry.userId, &entry.password, &entry.url}) SealedFile::wipe(*value);
}

}  // namespace

void MainWindow::keepPageEdits()
{
    keptEditTab = -1;
    keptEdit.clear();
    keptEditSealed.clear();
    if (!inSettings || !settings || !currentGrid) return;
    const int tab = currentGrid->tab(), row = currentGrid->currentRow();
    AccountEntry typed = settings->entry();
    const AccountEntry *saved = book.entry(tab, row);
    const bool changed = saved ? !(typed == *saved) : !typed.isEmpty();
    if (changed) {
        QByteArray packed = packEntry(typed);
        // Sealed, only the file's key (derived again at the unlock) opens it;
        // the plain file's accounts are on the disk as they are anyway.
        if (sealed)
            keptEditSealed = SealedFile::seal(packed, sealKey);
        else
            keptEdit = SecretBytes::fromBytes(packed);
        SealedFile::wipe(packed);
        if (!keptEditSealed.isEmpty() || !keptEdit.isEmpty()) keptEditTab = tab, keptEditRow = row;
    }
    wipeEntry(typed);
}

void MainWindow::restorePageEdits()
{
    if (keptEditTab < 0 || keptEdit.isEmpty()) {
        keptEditTab = -1;
        keptEdit.clear();
        return;
    }
    AccountEntry entry;
    const bool ok = unpackEntry(keptEdit.view(), &entry);
    const int tab = keptEditTab;
    keptEdit.clear();
    keptEditTab = -1;
    if (!ok) return;
    // The page as it was: the same row, the typed fields, still unsaved.
    grids[tab]->setCurrentRow(keptEditRow);
    currentGrid = grids[tab];
    tabs->setCurrentIndex(AccountBook::TabCount);
    if (inSettings) settingsPage()->showEntry(entry);
    wipeEntry(entry);
}

void MainWindow::lockAccountView()
{
    if (!mainOpen || closed) return;
    // The code that opened a box, a dialog or a menu may still use what the
    // lock releases: they are closed first (each answers as cancelled), and
    // the lock follows once the code waiting in them has returned. Input
    // meanwhile starts the count anew.
    if (Dialogs::openDialogs() > 0 || QApplication::activePopupWidget() || busy) {
        if (!busy) closeOpenBoxes();
        QTimer::singleShot(50, this, [this] {
            if (!lockTimer->isActive()) lockAccountView();
        });
        return;
    }
    keepPageEdits();
    if (inSettings) tabs->setCurrentIndex(currentGrid ? currentGrid->tab() : 0);  // its values applied
    // (Leaving the settings page started the count again.)
    qApp->removeEventFilter(inputWatch);
    lockTimer->stop();
    if (findBar) findBar->hide();

    // Written as the close writes them; the clipboard keeps its own delay.
    if (rowsChanged) saveAllRows();
    switchSealing();
    writeConfiguration();
    const bool accountsWritten = accountStore->updateFile(true);
    if (!accountsWritten || !configStore->updateFile(true)) {
        // Said by the write's box; the accounts stay open rather than lost,
        // and the lock is tried again after the set minutes.
        restorePageEdits();
        startLockTimer();
        return;
    }
    accountStore.reset();
    configStore.reset();

    // The accounts leave memory, the models and the page's fields (which
    // screen readers read, hidden or not); a sealed file's key and password too.
    for (int t = 0; t < AccountBook::TabCount; ++t) book.setRows(t, {});
    for (AccountGrid *g : grids) g->accounts().reload();
    if (settings) settings->wipeSecrets();
    if (findBar) findBar->clearText();
    // Text selected in a field went to the X primary selection, which any
    // program reads; ours goes (a copy asked for keeps its own delay).
    if (QClipboard *board = QGuiApplication::clipboard(); board->supportsSelection() && board->ownsSelection())
        board->clear(QClipboard::Selection);
    sealKey = SealKey();
    SealedFile::wipe(startPassword);
    mainOpen = false;
    rowsChanged = false;
    rowMenu->enableRowCommands(false);
    tabs->hide();

    QString error;
    configStore = SectionStore::create(iniPathName, &error);
    if (configStore && !sealed) accountStore = SectionStore::create(secPathName, &error);
    if (!configStore || (!sealed && !accountStore)) {
        // Gone or unreadable meanwhile: nothing more is written, the program ends.
        if (configStore) configStore->writeOnDestroy = false;
        accountStore.reset();
        configStore.reset();
        Dialogs::tell(this, error, QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
        closed = true;
        close();
        return;
    }
    if (!sealed) startPassword = WindowSettings::readStartPassword(*configStore);
    login->clearPassword();
    login->setEnabled(true);
    login->setLocked(true);
    login->setGeometry(rect());
    login->show();
    login->raise();
    showLogin();
}
