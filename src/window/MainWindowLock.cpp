// MainWindow: the lock when left alone: after the set minutes without a key
// or the mouse in the program, the account view goes back to the login view.
#include <QApplication>
#include <QTabWidget>
#include <QTimer>

#include "AccountGrid.h"
#include "Dialogs.h"
#include "FindBar.h"
#include "LineFile.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "RowMenu.h"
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
    if (minutes <= 0 || !mainOpen) {
        lockTimer->stop();
        return;
    }
    // At most a day of minutes: a QTimer counts milliseconds in an int.
    lockTimer->setInterval(qMin(minutes, 24 * 60) * minuteMs());
    lockTimer->start();
    qApp->installEventFilter(inputWatch);
}

void MainWindow::lockAccountView()
{
    if (!mainOpen || closed) return;
    // Code that opened a box or a menu may still use what the lock releases.
    // Input meanwhile starts the count anew.
    if (Dialogs::openDialogs() > 0 || QApplication::activePopupWidget()) {
        QTimer::singleShot(1000, this, [this] {
            if (!lockTimer->isActive()) lockAccountView();
        });
        return;
    }
    if (inSettings) tabs->setCurrentIndex(currentGrid ? currentGrid->tab() : 0);  // its values applied
    // (Leaving the settings page started the count again.)
    qApp->removeEventFilter(inputWatch);
    lockTimer->stop();
    if (findBar) findBar->hide();

    // Written as the close writes them; the clipboard keeps its own delay.
    if (rowsChanged) saveAllRows();
    switchSealing();
    writeConfiguration();
    accountStore.reset();
    configStore.reset();

    // The accounts leave memory; a sealed file's key and password too.
    for (int t = 0; t < AccountBook::TabCount; ++t) book.setRows(t, {});
    for (AccountGrid *g : grids) g->accounts().reload();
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
    login->show();
    login->raise();
    showLogin();
}
