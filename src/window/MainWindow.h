#pragma once
// The one main window: the login view, then the three account tabs and the
// settings page. It owns its parts and the account rows; each concern of its
// own lives in a file of its own (MainWindow*.cpp).
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "ActiveWindowTimer.h"
#include "CodePage.h"
#include "Controls.h"
#include "AccountBook.h"
#include "AccountMerge.h"
#include "FindText.h"
#include "Foreground.h"
#include "SealedFile.h"
#include "SectionStore.h"
#include "WindowSettings.h"

class AccountGrid;
class QFileSystemWatcher;
struct AccountTabs;
struct ImportResult;
class ClipboardHelper;
class FindBar;
class LoginView;
class QTabWidget;
class QTimer;
class RowMenu;
class SettingsPage;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *caption = ProgramCaption;
    // The settings page's tab follows the account tabs.
    static constexpr int SettingsTabIndex = AccountBook::TabCount;

    // iniPath and secPath: the configuration and account files.
    MainWindow(const QString &iniPath, const QString &secPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    // False when a store could not be read at creation; the program then ends.
    bool isCreated() const { return m_created; }
    // The program's exit status once the window has closed: 1 after a wrong
    // startup password or an account file that could not be opened.
    int exitStatus() const { return m_endStatus; }
    // The login view's box: the next start opens without a password.
    bool opensWithoutPassword() const;
    // The account view is open (past the login).
    bool accountViewOpen() const { return m_mainOpen; }
    // Row commands changed rows in this session (each is written when made).
    bool hasUnsavedRows() const { return m_rowsChanged; }
    // The account tab the row commands act on (0-based); -1 before the account view.
    int currentTab() const;
    // Both files are still open (a close releases them).
    bool storesOpen() const { return m_configStore && m_accountStore; }

    // A close asked for from outside (a signal, the session's end). Inside a
    // message box, dialog or menu it waits until that has returned, since the
    // code that opened it may still use what the close destroys.
    void requestClose();
    // A close asked for from outside that may be refused (the session's end
    // on Windows): while a box or dialog waits for an answer nothing changes
    // and false is given; otherwise the window closes like requestClose, true.
    bool closeOrRefuse();
    // The display connection is lost and the program is about to end: writes
    // what a close writes, with nothing shown.
    void saveForLostDisplay();

    // The sealed account file beside the .sec: the same name, ".enc".
    static QString sealedPathFor(const QString &secPath);
    // The accounts are read from and written to the sealed file.
    bool accountsSealed() const { return m_sealed; }
    // What new keys cost; tests make it cheap.
    static void setKdfParamsForTests(const KdfParams &params);
    // How long a minute of the lock lasts; tests make it short.
    static void setLockMinuteForTests(int ms);

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // ---- creation (MainWindow.cpp)
    void openStores(const QString &iniPath, const QString &secPath);
    void createAccountView();
    void createRowMenu();
    void showWarning(const QString &text);
    void setTabName(int tab, const QString &name);
    void setCurrentGrid(AccountGrid *grid);
    void noteForeignWindow();
    void sayBothFiles();

    // ---- login (MainWindowLogin.cpp)
    void showLogin();
    void logIn();
    // A wrong password: the program ends, except at the lock.
    void refuseLogin();
    // The first password, shown as typed, is typed again in a masked prompt:
    // true when both are the same; otherwise nothing is set and the user may
    // start over.
    bool confirmFirstPassword(const QByteArray &first);
    // What the login field would take of a typed password, trimmed as the
    // login trims; false with the reason otherwise.
    static bool takePassword(const QString &typed, QByteArray *bytes, QString *why);
    void resetStartPassword();
    void openSealedAccounts(const QByteArray &password);
    // The key derivation's cost for new keys; tests lower it.
    static KdfParams &newKeyParams();
    // A store on the sealed file's text, written by sealing it with the key.
    std::unique_ptr<SectionStore> sealedStore(const QByteArray &text);
    // Seals the text into the .enc, reads it back and opens it: true only
    // when it gives the same text.
    bool writeSealedChecked(const QByteArray &text);
    // At the close: the accounts move into or out of the sealed file as the setting asks.
    void switchSealing();
    // The check box ticked or unticked: what it means is said and confirmed.
    void encryptionToggled(bool on);
    void askBeforeEncrypting();
    void askBeforeDecrypting();
    // The reset while sealed: the current password, then a new one, and the
    // file sealed anew with a key from it; the old file stays on any failure.
    void resealWithNewPassword();
    // A new startup password, typed twice, by the rules of the login field;
    // false when the user gave up.
    bool askNewPassword(QByteArray *fresh);
    // The .sec beside a sealed file that holds the same accounts: a turn-on
    // cut short. After the login it is finished.
    void finishInterruptedTurnOn(const QByteArray &text);
    // The readable copies the program made of the files (.orig copies and the
    // backup folder's plain file) go once the sealed file is verified.
    void removeReadableCopies();
    void removeOwnPlainBackup(const QString &folder);
    void showRemovedCopies();
    // A turn-on or turn-off that failed: what could not be written, and that nothing went.
    void tellSwitchFailed();
    // Runs work on a thread of its own while the window keeps painting (with
    // a busy cursor) and takes no input.
    void runOffThread(const std::function<void()> &work);

    // ---- account rows and row commands (MainWindowAccounts.cpp)
    void loadRows();
    void actOnSelectedCell();
    void copyField(AccountField field);
    void copyUserId() { copyField(AccountField::UserId); }
    void copyPassword() { copyField(AccountField::Password); }
    void openUrl();
    void deleteRow();
    void insertRow();
    void moveRowUp();
    void moveRowDown();
    void moveSelectionByWheel(int delta);
    // The report of weak, reused and empty passwords; choosing a row there selects it.
    void checkPasswords();
    // The entry of the selected row; nullptr for a row without entry.
    const AccountEntry *selectedEntry() const;
    void copyText(const QByteArray &text, bool secret);
    void rowsChangedBy(bool changed);

    // ---- configuration (MainWindowConfig.cpp)
    void openAccountView();
    // stored: the configuration as read; numberWidth: column 0's width.
    void readConfiguration(WindowSettings stored, int numberWidth);
    void applyConfiguredFont(const WindowSettings &stored);
    // The window's font in family (as configured) drawn by its installed stand-in.
    void setWindowFont(const QString &family, QFont font);
    // The layout as the window shows it now.
    WindowLayout windowLayout() const;
    void writeConfiguration();
    // false when a file could not be written: the window stays open.
    bool closeAccountView();

    // ---- the lock when left alone (MainWindowLock.cpp)
    // (Re)starts the count with the setting, or stops it.
    void startLockTimer();
    void lockAccountView();
    // The lock protects only where a password opens the accounts.
    bool lockOffered() const;
    // Boxes, dialogs and menus go first (each answers as if cancelled).
    void closeOpenBoxes();
    // The settings page's unsaved row kept over the lock, and brought back.
    void keepPageEdits();
    // Once the lock has written the files: the kept row under the file's key.
    void sealKeptEdit();
    void restorePageEdits();

    // ---- place and size (MainWindowGeometry.cpp)
    // The stored outer bounds, brought onto a screen.
    void placeWindow(int left, int top, int width, int height);
    void applyMinimumSize();
    void fixFrameSize();

    // ---- settings page (MainWindowSettings.cpp)
    // The page is made when its tab is first opened.
    SettingsPage *settingsPage();
    // The common settings, with what the page shows now if it is made.
    const WindowSettings &commonSettings() const;
    // After a change of the value: the page shows it, if it is made.
    void showCommonSettings();
    void pageChanged();
    void enterSettings();
    void leaveSettings();
    void applySettings();
    void saveEntry();
    // The row's fields differ from the row as stored.
    bool pageEditsUnsaved() const;
    // The row's fields into the row edited and the account file.
    void storePageEntry();
    // A grid tab chosen over unsaved edits: asks whether to save them and
    // goes on to that tab, or stays. false: the change is handled here.
    bool confirmLeavingSettings();
    void chooseFont();
    void openSettingsHelp();

    // ---- several machines sharing the files (MainWindowSync.cpp)
    // The accounts' file missing where the configuration says there may be
    // accounts: a sync tool swapping it. Waits a moment for it.
    void waitForSwappedFiles(const QString &iniPath, const QString &secPath);
    void watchFolder();
    // The folder changed or the window came to the front: the files are read again soon.
    void recheckSoon();
    void recheckFiles();
    enum class DiskState { Ok,
                           Missing,
                           Unreadable,
                           OtherPassword };
    // The account file as it is on disk now, in a store that writes it as
    // the session's does.
    std::unique_ptr<SectionStore> accountsOnDisk(DiskState *state);
    // The sealed file opens with neither the session's key nor its password:
    // the new password, asked for.
    bool askChangedPassword(const QByteArray &file, SealedFile::OpenResult *opened);
    // Another machine turned the encryption on while this one is plain.
    bool encryptedElsewhere() const;
    // This session moves into that sealed file (with its startup password, or
    // the one asked for), so its rows go there through the same merge; false
    // when it cannot (told once), and nothing is written meanwhile.
    bool joinSealing();
    void tellJoinedSealing();
    // Rows of this session that no file holds.
    bool hasUnwrittenRows() const;
    // What another machine wrote since this process last read or wrote the
    // file, merged with this session's rows into the grids; the disk's text
    // becomes the one last read. false when nothing may be written (told).
    bool takeInDiskRows(AccountMergeResult *merged);
    void showMergedRows(const TabRows &rows);
    // The one way the rows go to the account file: merged with the disk's
    // first, and only what differs; what came in is told, or handed back in
    // tookIn. false when it could not be written.
    bool writeAccountsMerged(AccountMergeResult *tookIn = nullptr, bool retryFailed = false);
    bool diskMovedSinceRead() const;
    void tellMerged(const AccountMergeResult &merged, const QString &copyName = {});
    // The sync tools' conflict copies beside the files: merged, then removed.
    void mergeConflictCopies();
    static bool isSecurityKey(const QByteArray &key);
    // The configuration file by key: only what this session changed goes
    // over the disk's; security keys never back towards the plain mode.
    bool writeConfigurationMerged();

    // ---- CSV export and import (MainWindowCsv.cpp)
    // ---- CSV export and import (MainWindowCsv.cpp), a database's import
    // Asks before an existing file (or what a link leads to) is replaced.
    bool confirmReplace(const QString &path);
    // Where the file pickers open: the folder of the file picked last (in an
    // earlier run too) while it is there, else the home folder.
    QString csvStartFolder() const;
    void exportCsv();
    void importCsv();
    AccountTabs accountTabs() const;
    // The tabs an import gave into the grids and the account file; the grids
    // grow to show the rows that came in.
    void applyImport(const ImportResult &result, const AccountTabs &tabs);
    // A KeePassXC database read in memory (MainWindowKdbx.cpp).
    void importKdbx();

    // ---- find bar (MainWindowFind.cpp)
    void setUpFind();
    void openFindBar();
    void findRow(const QString &text, bool forward);
    void placeAccountView();

    // ---- files
    std::unique_ptr<SectionStore> m_configStore;
    std::unique_ptr<SectionStore> m_accountStore;
    QByteArray m_startPassword;
    QString m_iniPathName, m_secPathName, m_encPathName;
    bool m_sealed = false;        // the accounts live in the .enc file
    SealKey m_sealKey;            // from the login, for every save of the session
    QStringList m_removedCopies;  // readable copies removed by the turn-on, told at the close
    bool m_turnedOnNow = false;   // this close moved the accounts into the sealed file
    QString m_secCopyName;        // where an existing .sec goes when the sealing is turned off
    bool m_interruptedTurnOn = false;
    bool m_turnOnCutShort = false;  // "Crypt" not yet written beside both files: say so at the start
    // A failed turn-on's file that could not be written, and the readable
    // files a turn-on could not remove: told once.
    QString m_turnOnFailedFile, m_turnOffFailedFile;
    QStringList m_turnOnLeftFiles;
    // The settings page's unsaved row over a lock: sealed with the file's key
    // (keptEditSealed) or, with a plain file, in guarded memory.
    QByteArray m_keptEditSealed;
    SecretBytes m_keptEdit;
    int m_keptEditTab = -1, m_keptEditRow = 0;
    bool m_busy = false;  // a key is being derived
    // The settings the page shows: its value while the page is not made yet.
    mutable WindowSettings m_pageSettings;

    // ---- the accounts of the tabs
    AccountBook m_book;

    // ---- parts
    LoginView *m_login = nullptr;
    RowMenu *m_rowMenu = nullptr;
    ClipboardHelper *m_clipboard = nullptr;
    QTabWidget *m_tabs = nullptr;  // made on opening the account view, so the login view starts fast
    std::array<AccountGrid *, AccountBook::TabCount> m_grids{};
    QWidget *m_settingsHolder = nullptr;  // the settings tab
    SettingsPage *m_settings = nullptr;   // made when first shown
    FindBar *m_findBar = nullptr;
    FindTexts m_findTexts{Platform::fromCodePage};
    // Looks at the active window as the window system announces changes (a clock where it announces none).
    Platform::ActiveWindowTimer *m_foreignWindowTimer = nullptr;
    QTimer *m_closeWaiter = nullptr;  // runs a close asked for inside a box
    QTimer *m_lockTimer = nullptr;    // made with the first account view
    QObject *m_inputWatch = nullptr;

    // ---- state
    AccountGrid *m_currentGrid = nullptr;  // the grid the row commands act on
    Platform::WindowId m_lastForeignWindow = 0;
    bool m_created = false;
    int m_endStatus = 0;
    bool m_shown = false;
    bool m_mainOpen = false;
    bool m_inSettings = false;
    bool m_leaveUnasked = false;  // the program itself leaves the page (保存, the lock)
    bool m_rowsChanged = false;
    bool m_mouseInside = false;
    bool m_closed = false;
    bool m_settingsHelpKey = false;
    bool m_displayGone = false;
    bool m_tellBothFiles = false;  // both the .enc and a .sec are there: said once the window shows
    QRect m_pendingOuter;          // outer bounds to apply once the frame is known
    QSize m_expectedFrame;         // the frame the window manager said it will give, before it framed the window
    QRect m_guessedOuter;          // outer bounds applied with expectedFrame, checked once framed
    QString m_csvFolder;           // where the last CSV file was picked: the pickers open there again
    QByteArray m_storedCsvFolder;  // as the configuration holds it (a folder code page 932 lacks stays out)
    QString m_fontFamily;          // as configured and shown; font() holds the installed family drawing it
    bool m_fullMinimum = false;    // the user has resized the account view
    // ---- several machines
    QFileSystemWatcher *m_folderWatch = nullptr;
    QTimer *m_recheckTimer = nullptr;
    bool m_syncing = false;                                  // a merge and write is under way
    bool m_encryptedElsewhere = false;                       // said once; nothing plain is written after it
    bool m_joinedSealing = false;                            // moved into the other machine's sealed file, to be said
    bool m_rechecking = false;                               // the folder watch's look, which asks nothing
    QStringList m_unreadableCopies;                          // conflict copies said once, kept
    bool m_sealedFileAtOpen = false, m_cryptAtOpen = false;  // as this session found the files
};
