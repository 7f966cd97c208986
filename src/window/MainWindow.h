#pragma once
// MainWindow, the one main window: the login view, the three account grids and
// the settings page. Each concern lives in its own file (MainWindow*.cpp).
#include <QWidget>
#include <memory>

#include "ActiveWindowTimer.h"
#include "EntryRows.h"
#include "Platform.h"
#include "SectionStore.h"
#include "Widgets.h"

class ClipboardEraser;
class FindBar;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // iniPath and secPath: the configuration and account files.
    MainWindow(const QString &iniPath, const QString &secPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    // False when a store could not be read at creation; the program then ends.
    bool Created() const { return FCreated; }

    // A close asked for from outside (a signal, the session's end). Inside a
    // message box, dialog or menu it waits until that has returned, since the
    // code that opened it may still use what the close destroys.
    void RequestClose();
    // The display connection is lost and the program is about to end: writes
    // what a close writes, with nothing shown.
    void SaveForLostDisplay();

    static const char *const Caption;  // "VorPass Ver1.8"
    static constexpr int MaxGeneratedLength = 1000;  // of PW生成's passwords

    // ---- stores and lists
    std::unique_ptr<SectionStore> FConfigIni;
    std::unique_ptr<SectionStore> FSecIni;
    TEntryList FRows1, FRows2, FRows3;
    QList<QByteArray> FWork;
    QList<QByteArray> FCellParts;

    // ---- flags and state
    bool FMouseIn = false;
    bool FDirty = false;
    bool FInSettings = false;
    bool FMainOpen = false;
    QByteArray FStartPassword;
    Platform::WindowId FLastForeign = 0;
    TDrawGrid *FCurGrid = nullptr;
    TEntryList *FCurRows = nullptr;

    // ---- login view
    QLabel *Label8;
    TEdit *Edit9;
    QToolButton *Speed1;
    QCheckBox *Check3;

    // ---- account view: made by OpenMainView, so the login view starts fast
    QTabWidget *PageC1 = nullptr;
    QWidget *TabSh1 = nullptr, *TabSh2 = nullptr, *TabSh3 = nullptr, *TabSh6 = nullptr;
    TDrawGrid *DrawG1 = nullptr, *DrawG2 = nullptr, *DrawG3 = nullptr;

    // ---- settings page
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label6 = nullptr, *Label1 = nullptr, *Label5 = nullptr,
           *Label4 = nullptr, *Label7 = nullptr;
    TEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
          *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QGroupBox *Group1 = nullptr;
    TSpinEdit *Spin1 = nullptr, *Spin2 = nullptr, *Spin3 = nullptr, *Spin8 = nullptr, *Spin9 = nullptr;
    QLabel *clipSecondsLabel = nullptr;
    TSpinEdit *clipSecondsSpin = nullptr;  // seconds a copied password stays on the clipboard
    QString Check2Hint;  // the backup folder
    QByteArray FBakBytes;  // "Bak" as read: written back unchanged while the folder is

    // ---- popup menu
    QMenu *Popup1;
    QAction *ID1, *UP1, *H1, *N1, *D1, *I1, *N2, *N4, *N3, *N6, *N5, *Exit1;
    QAction *csvSeparator, *exportCsvAction, *importCsvAction;
    bool FPopupOn = true;

    Platform::ActiveWindowTimer *Timer1;

    TEntryList *EntryListOfTag(int tag);
    TDrawGrid *GridOfTag(int tag);

    // ---- login (MainWindowLogin.cpp)
    void FormShow();
    void Speed1Click();
    void N6Click();
    void Exit1Click();

    // ---- account book (MainWindowAccounts.cpp)
    void LoadEntryLists();
    void SaveEntryRow(int tab, TEntryList &list, int row);
    void SaveAllEntryRows();
    // Text of a cell; also makes the painting grid the current one.
    QByteArray DrawG1DrawCell(TDrawGrid *sender, int col, int row);
    void DrawG1DblClick();
    void UP1Click(QAction *sender);
    void H1Click();
    void D1Click();
    void I1Click();
    void N2Click();
    void N4Click();
    void N5Click();
    void WMMouseWheel(int delta);
    void Timer1Timer();
    void AppActivate();
    void AppDeactivate();
    void SetCurrentGrid(TDrawGrid *grid);

    // ---- configuration (MainWindowConfig.cpp)
    void OpenMainView();
    void FormCloseQuery();
    QRect OuterGeometry() const;
    // false when the backup copy could not be made (no such folder, not writable, disk full).
    bool BackUpAccountFile(const QString &secPath, const QString &folder);
    static QString BackupErrorText(const QString &folder);
    void SetOuterGeometry(const QRect &outer);

    // ---- settings page (MainWindowSettings.cpp)
    void PageC1Change();
    void Button1Click();
    void Check1Click();
    void Button2Click();
    void Button3Click();
    void Check2Click();
    void FormKeyDown(int key);
    char RandomPasswordChar();

    // ---- CSV export and import (MainWindowCsv.cpp)
    void exportCsv();
    void importCsv();

    // Clipboard text; a secret is marked so clipboard histories skip it,
    // and leaves the clipboard after the chosen delay.
    void SetClipboardText(const QByteArray &text, bool secret);

    // ---- find bar and clipboard delay (MainWindowFind.cpp)
    void openFindBar();
    void findRow(const QString &text, bool forward);
    FindBar *findBar = nullptr;
    ClipboardEraser *clipboardEraser = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(const QString &iniPath, const QString &secPath);
    void CreateLoginControls();
    void CreateAccountView();
    void CreateSettingsPage();
    void CreatePopupMenu();
    void SetPopupMenu(bool on);
    void ShowWarning(const QString &text);
    void SetTabName(int tab, const QString &name);
    void LeaveSettings();
    void ApplyMinimumSize();
    void FixFrameSize();
    void setUpFind();
    void placeAccountView();
    void watchSecretCopy(const QString &text);

    bool FCreated = false;
    bool FShown = false;
    bool FClosed = false;
    bool FKeyPreview = false;
    bool FDisplayGone = false;
    QTimer *FCloseWaiter = nullptr;  // runs a close asked for inside a box
    QRect FPendingOuter;  // outer bounds to apply once the frame is known
    bool FFullMinimum = false;  // the user has resized the account view
};
