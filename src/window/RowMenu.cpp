/*
 * Fills a popup menu whose commands do no work themselves: each triggered action emits one of the
 * menu's signals. The same actions are also attached to the host window, which lets their
 * shortcuts work while the menu is closed. Two lists group the actions, so that row commands are
 * enabled together and transfer commands shown together.
 */
#include "RowMenu.h"

#include "Controls.h"

RowMenu::RowMenu(QWidget *hostWindow) : QMenu(hostWindow), m_host(hostWindow)
{
    setObjectName(QStringLiteral("rowMenu"));
    auto item = [this](const char *name, const char *caption, const QKeySequence &shortcut, void (RowMenu::*signal)()) {
        QAction *a = addAction(U(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, signal);
        return a;
    };
    m_rowCommands = {
        item("copyUserIdAction", "ユーザーIDのコピー(&U)", QKeySequence(Qt::CTRL | Qt::Key_U), &RowMenu::copyUserId),
        item("copyPasswordAction", "パスワードのコピー(&P)", QKeySequence(Qt::CTRL | Qt::Key_P), &RowMenu::copyPassword),
        item("openUrlAction", "ホームページ表示(&H)", QKeySequence(Qt::CTRL | Qt::Key_H), &RowMenu::openUrl)};
    addSeparator();
    // Braced lists are evaluated left to right, so entries reach the menu in the order written.
    m_rowCommands += {item("deleteRowAction", "この行を削除(&D)", {}, &RowMenu::deleteRow),
                      item("insertRowAction", "この行に挿入(&I)", {}, &RowMenu::insertRow),
                      item("moveRowUpAction", "１行上へ移動", {}, &RowMenu::moveRowUp),
                      item("moveRowDownAction", "１行下へ移動", {}, &RowMenu::moveRowDown)};
    m_rowCommands += item("checkPasswordsAction", "パスワードの点検(&K)...", {}, &RowMenu::checkPasswords);
    addSeparator();
    item("resetStartPasswordAction", "起動時パスワードの初期化", {}, &RowMenu::resetStartPassword);
    item("helpAction", "ヘルプと最新版表示", QKeySequence(Qt::Key_F1), &RowMenu::openHelp);
    // The transfer commands between their separators, above 終了, which stays last.
    QAction *transferSeparator = addSeparator();
    transferSeparator->setObjectName(QStringLiteral("transferSeparator"));
    // The separators are in the list too, so they disappear along with the transfer commands.
    m_transferItems = {transferSeparator, item("exportCsvAction", "CSVへ書き出し...", {}, &RowMenu::exportCsv),
                       item("importCsvAction", "CSVから読み込み...", {}, &RowMenu::importCsv)};
    m_databaseItem = item("importKdbxAction", "KeePassXCデータベースから読み込み...", {}, &RowMenu::importKdbx);
    m_transferItems += {m_databaseItem, addSeparator()};
    item("exitAction", "終了(&X)", {}, &RowMenu::exitProgram);
    enableRowCommands(false);
    // This comes last because setActive() attaches only the actions that exist when it runs.
    setActive(true);
}

void RowMenu::setActive(bool on)
{
    m_active = on;
    for (QAction *a : actions()) {
        if (on)
            m_host->addAction(a);
        else
            m_host->removeAction(a);
    }
}

void RowMenu::enableRowCommands(bool on)
{
    for (QAction *a : m_rowCommands) a->setEnabled(on);
}

void RowMenu::showTransfer(bool on)
{
    // The database entry needs both flags: with on true but the import not offered, the CSV
    // entries show and it stays hidden.
    for (QAction *a : m_transferItems) a->setVisible(on && (a != m_databaseItem || m_databaseOffered));
}

void RowMenu::offerDatabaseImport(bool on)
{
    // Offering the import does not show the entry by itself; the next showTransfer(true) does.
    m_databaseOffered = on;
    if (!on)
        m_databaseItem->setVisible(false);
}
