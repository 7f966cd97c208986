#pragma once
// The window's popup menu: commands on the selected row, the start password's
// reset, help, exit and the transfer (CSV, a KeePassXC database). Its shortcuts act only while it is
// the window's menu (not on the settings page).
#include <QMenu>

class RowMenu : public QMenu {
    Q_OBJECT
public:
    // host: the window whose shortcuts the menu's become.
    explicit RowMenu(QWidget *host);

    // On: the menu and its shortcuts belong to the window; off: neither.
    void setActive(bool on);
    bool isActive() const { return m_active; }
    // The transfer commands show only in the account view.
    void showTransfer(bool on);
    // Off where the program cannot read a KeePassXC database.
    void offerDatabaseImport(bool on);
    // The commands on a row (copy, open, delete, insert, move) are off until
    // there are rows: in the login view they would do nothing.
    void enableRowCommands(bool on);

signals:
    void copyUserId();
    void copyPassword();
    void openUrl();
    void deleteRow();
    void insertRow();
    void moveRowUp();
    void moveRowDown();
    void checkPasswords();
    void resetStartPassword();
    void openHelp();
    void exitProgram();
    void exportCsv();
    void importCsv();
    void importKdbx();

private:
    QWidget *m_host;
    bool m_active = false;
    QList<QAction *> m_transferItems;
    QAction *m_databaseItem = nullptr;
    bool m_databaseOffered = true;
    QList<QAction *> m_rowCommands;
};
