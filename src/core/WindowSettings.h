#pragma once
// What the configuration file keeps of the account view: the values as read,
// with the file's rules for odd values, and written back as the close writes
// them. Fitting the place onto a screen and the widths the font needs stay
// with the window, which knows screens and fonts.
#include <QByteArray>
#include <array>

#include "AccountBook.h"
#include "PasswordGenerator.h"

class SectionStore;

// The window's layout as the close finds it: its place, the column widths,
// the open tab, each tab's rows.
struct WindowLayout {
    // The shape of "Main" as the Windows program writes it.
    static constexpr int WindowsTabCount = 3;
    static constexpr int WindowsFieldCount = 4;
    // The default window is the Windows program's, a settings page's field
    // row (30 pixels) higher for each field more, so that the page shows whole.
    static constexpr int DefaultHeight = 380 + 30 * (AccountEntry::FieldCount - WindowsFieldCount);

    // "Main": outer place and size, frame included; a size below 6 reads as 64.
    int left = 9, top = 9, width = 680, height = DefaultHeight;
    std::array<std::array<int, AccountEntry::FieldCount>, AccountBook::TabCount> columnWidths{};
    // false where the list ended before that width: the window picks one
    // that shows the column's header.
    std::array<std::array<bool, AccountEntry::FieldCount>, AccountBook::TabCount> columnWidthStored{};
    std::array<int, AccountBook::TabCount> rowCounts = perTab(5);     // data rows, 3..50 as read
    std::array<int, AccountBook::TabCount> selectedRows = perTab(1);  // as read; see fitSelectedRows
    int page = 0;                                                     // open tab, from 0
    // "CsvDir": where the CSV and import pickers open, code page 932; empty: none.
    QByteArray csvFolder;

    friend bool operator==(const WindowLayout &, const WindowLayout &) = default;
};

// The settings the settings page shows and the program follows.
struct CommonSettings {
    bool maskPassword = false;                               // "Main" flag bit 0
    bool backupOnExit = false;                               // "Main" flag bit 1
    std::array<QByteArray, AccountBook::TabCount> tabNames;  // code page 932
    int passwordLength = 8;                                  // as read; written at least 4
    QByteArray fontName;                                     // code page 932
    int fontSize = 14;                                       // points, as read (0 or less too)
    QByteArray backupFolder;                                 // empty: none
    int cellHeight = 32;                                     // as read; written at least 20
    int clipboardSeconds = 30;                               // 0 keeps the clipboard
    bool encryptAccounts = false;                            // "Crypt": the accounts sealed in the .enc file
    int lockMinutes = 0;                                     // "LockMin": 0 never locks
    PasswordRecipe passwordRecipe;                           // "PwKind", "PwSymbols": written when not the default

    friend bool operator==(const CommonSettings &, const CommonSettings &) = default;
};

// Both, as the configuration file holds them.
struct WindowSettings : WindowLayout, CommonSettings {
    static constexpr int MinRowCount = 3;
    static constexpr int MaxRowCount = 50;  // the rows the account file holds
    static constexpr int MinPasswordLength = 4;
    static constexpr int MinCellHeight = 20;

    static QByteArray defaultTabName(int tab);  // "分類１", "分類２", ...
    static QByteArray defaultFontName();        // "ＭＳ ゴシック"

    // Every value from the store; a missing key gives its default.
    void read(const SectionStore &ini);
    // Raises a tab's row count to its last stored account (never above 50),
    // so that no account is hidden and then erased by the next save.
    void showStoredRows(const std::array<int, AccountBook::TabCount> &lastStoredRows);
    // Selected rows into 1..row count, as the grids take them.
    void fitSelectedRows();

    // What the close writes, in its order: "Page", "Main", "Bak", "CsvDir", "Row",
    // "Max", "Keta", "CellH", "ClipSec", "Crypt", "LockMin", "PwKind",
    // "PwSymbols", "Tab1".."Tab3". "CsvDir", "Crypt", "LockMin" and the generator's
    // keys are written only when set, so a file that never
    // used them stays as the Windows program writes it. An empty tab name or
    // folder removes its key.
    void write(SectionStore &ini) const;
    // What picking a font writes.
    void writeFont(SectionStore &ini) const;

    // The startup password's keys in "Config": the password, scrambled
    // ("pPass"), and the mark to start without it next time ("nPass").
    static QByteArray readStartPassword(SectionStore &ini);  // blanks around it dropped
    static bool readNoPasswordNextTime(const SectionStore &ini);
    // "Crypt" as read() reads it.
    static bool readEncryptAccounts(const SectionStore &ini);
    static void writeEncryptAccounts(SectionStore &ini, bool on);
    static void writeStartPassword(SectionStore &ini, const QByteArray &password);
    // The mark set, and no password kept.
    static void writeNoPasswordNextTime(SectionStore &ini);
    static void clearNoPasswordNextTime(SectionStore &ini);
    // Both keys gone.
    static void forgetStartPassword(SectionStore &ini);

    friend bool operator==(const WindowSettings &, const WindowSettings &) = default;
};
