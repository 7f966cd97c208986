#include "WindowSettings.h"

#include <QtGlobal>
#include <climits>

#include "ClipboardSeconds.h"
#include "SectionStore.h"
#include "Util.h"

// Joins the values with commas, raising each to atLeast: with 3 as the floor, 2,7,5 becomes
// "3,7,5".
static QByteArray numberList(const std::array<int, AccountBook::TabCount> &values, int atLeast)
{
    QByteArray out;
    for (int v : values) {
        if (!out.isEmpty())
            out += ',';
        out += QByteArray::number(qMax(atLeast, v));
    }
    return out;
}

// The numbers of a list, stepped over as the size reader steps.
static int numberCount(const char *p)
{
    if (isNumberListEnd(p))
        return 0;
    int n = 1;
    for (nextSize(p); !isNumberListEnd(p); nextSize(p))
        ++n;
    return n;
}

// The tab is clamped to the existing ones and to a single digit, so a negative tab gives the name
// of tab 0.
QByteArray WindowSettings::defaultTabName(int tab)
{
    // "分類" and a full-width digit (１ is 0x82 0x50), in code page 932.
    const char digit[] = {'\x82', char(0x50 + qBound(0, tab, qMin(AccountBook::TabCount, 9) - 1)), 0};
    return QByteArray("\x95\xaa\x97\xde") + digit;
}

QByteArray WindowSettings::defaultFontName()
{
    return QByteArray("\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
}

void WindowSettings::read(const SectionStore &ini)
{
    {
        const WindowLayout byDefault;
        QByteArrayList place;
        for (int n : {byDefault.left, byDefault.top, byDefault.width, byDefault.height}) place << QByteArray::number(n);
        const QByteArray main = cutNumberList(ini.readString("Config", "Main", place.join(',')));
        const char *p = main.constData();
        // The widths as the file's length shapes them: the Windows program's
        // tabs and fields, or a later build's with more tabs; any other
        // length is read in this build's shape, a missing width as not stored.
        const int widths = numberCount(p) - 5;
        int fileTabs = AccountBook::TabCount;
        int fileFields = AccountEntry::FieldCount;
        if (widths == WindowsTabCount * WindowsFieldCount) {
            fileTabs = WindowsTabCount;
            fileFields = WindowsFieldCount;
        } else if (widths > AccountBook::TabCount * AccountEntry::FieldCount && widths % AccountEntry::FieldCount == 0) {
            fileTabs = widths / AccountEntry::FieldCount;
        }
        for (auto &tab : columnWidths)
            tab.fill(64);
        for (auto &tab : columnWidthStored)
            tab.fill(false);
        left = parseLeadingInt(p);
        top = nextIntOrZero(p);
        width = nextSize(p);
        height = nextSize(p);
        for (int t = 0; t < fileTabs; ++t)
            for (int c = 0; c < fileFields; ++c) {
                const int w = nextSize(p);
                if (t < AccountBook::TabCount && c < AccountEntry::FieldCount) {
                    columnWidths[t][c] = w;
                    columnWidthStored[t][c] = !isNumberListEnd(p);
                }
            }
        const int flags = nextIntOrZero(p);
        maskPassword = flags & 1;
        backupOnExit = flags & 2;
    }
    {
        // No upper bound in the file's rules; the account file holds 50 rows.
        const QByteArray max = cutNumberList(ini.readString("Config", "Max", numberList(perTab(5), 0)));
        const char *p = max.constData();
        for (int t = 0; t < AccountBook::TabCount; ++t)
            rowCounts[t] = t == 0 ? parseLeadingInt(p) : nextIntOrZero(p);
        for (int &n : rowCounts)
            n = qBound(MinRowCount, n, MaxRowCount);
    }
    passwordLength = ini.readInteger("Config", "Keta", 8);
    for (int t = 0; t < AccountBook::TabCount; ++t)
        tabNames[t] = ini.readString("TabSet", "Tab" + QByteArray::number(t + 1), defaultTabName(t));
    fontName = ini.readString("Config", "FontName", defaultFontName());
    fontSize = ini.readInteger("Config", "FontSize", 14);
    backupFolder = ini.readString("Config", "Bak", QByteArray());
    csvFolder = ini.readString("Config", "CsvDir", QByteArray());
    cellHeight = ini.readInteger("Config", "CellH", 32);
    clipboardSeconds = readClipboardSeconds(ini);
    encryptAccounts = ini.readInteger("Config", "Crypt", 0) == 1;
    lockMinutes = qMax(0, ini.readInteger("Config", "LockMin", 0));
    passwordRecipe.read(ini);
    {
        const QByteArray rows = cutNumberList(ini.readString("Config", "Row", QByteArray()));
        const char *p = rows.constData();
        for (int t = 0; t < AccountBook::TabCount; ++t)
            selectedRows[t] = t == 0 ? parseLeadingInt(p) : nextIntOrZero(p);
    }
    page = ini.readInteger("TabSet", "Page", 0);
    if (page < 0 || page >= AccountBook::TabCount)
        page = 0;
}

void WindowSettings::showStoredRows(const std::array<int, AccountBook::TabCount> &lastStoredRows)
{
    // With 5 rows shown and the last account in row 12 the count becomes 12; a last row of 70
    // gives 50, and a larger count is kept.
    for (int t = 0; t < AccountBook::TabCount; ++t)
        rowCounts[t] = qMax(rowCounts[t], qMin(lastStoredRows[t], MaxRowCount));
}

void WindowSettings::fitSelectedRows()
{
    // The inner qMax keeps the upper bound from falling below 1 when a row count is 0.
    for (int t = 0; t < AccountBook::TabCount; ++t)
        selectedRows[t] = qBound(1, selectedRows[t], qMax(1, rowCounts[t]));
}

void WindowSettings::write(SectionStore &ini) const
{
    ini.writeInteger("TabSet", "Page", page);
    {
        QByteArray main;
        for (int v : {left, top, width, height})
            main += QByteArray::number(v) + ',';
        for (const auto &tab : columnWidths)
            for (int w : tab)
                main += QByteArray::number(w) + ',';
        main += QByteArray::number((maskPassword ? 1 : 0) + (backupOnExit ? 2 : 0));
        ini.writeString("Config", "Main", main);
    }
    ini.writeOrDelete("Config", "Bak", backupFolder);
    ini.writeOrDelete("Config", "CsvDir", csvFolder);
    ini.writeString("Config", "Row", numberList(selectedRows, INT_MIN));
    ini.writeString("Config", "Max", numberList(rowCounts, MinRowCount));
    ini.writeInteger("Config", "Keta", qMax(MinPasswordLength, passwordLength));
    ini.writeInteger("Config", "CellH", qMax(MinCellHeight, cellHeight));
    writeClipboardSeconds(ini, clipboardSeconds);
    ini.writeOrDelete("Config", "Crypt", encryptAccounts ? QByteArray("1") : QByteArray());
    ini.writeOrDelete("Config", "LockMin", lockMinutes > 0 ? QByteArray::number(lockMinutes) : QByteArray());
    passwordRecipe.write(ini);
    for (int t = 0; t < AccountBook::TabCount; ++t)
        ini.writeOrDelete("TabSet", "Tab" + QByteArray::number(t + 1), tabNames[t]);
}

// Kept apart from write, which leaves both font keys as they are.
void WindowSettings::writeFont(SectionStore &ini) const
{
    ini.writeString("Config", "FontName", fontName);
    ini.writeInteger("Config", "FontSize", fontSize);
}

bool WindowSettings::readEncryptAccounts(const SectionStore &ini) { return ini.readInteger("Config", "Crypt", 0) == 1; }

void WindowSettings::writeEncryptAccounts(SectionStore &ini, bool on)
{
    ini.writeOrDelete("Config", "Crypt", on ? QByteArray("1") : QByteArray());
}

// Trimming drops bytes up to 32 at both ends, so a password of blanks alone reads as empty.
QByteArray WindowSettings::readStartPassword(SectionStore &ini) { return trimBytes(ini.readScrambled("Config", "pPass")); }

bool WindowSettings::readNoPasswordNextTime(const SectionStore &ini) { return ini.readBool("Config", "nPass"); }

// Leaves an "nPass" mark in place; clearNoPasswordNextTime removes that.
void WindowSettings::writeStartPassword(SectionStore &ini, const QByteArray &password)
{
    ini.writeScrambled("Config", "pPass", password);
}

void WindowSettings::writeNoPasswordNextTime(SectionStore &ini)
{
    ini.writeBool("Config", "nPass", true);
    ini.deleteKey("Config", "pPass");
}

// A missing key reads as false, so deleting it is enough to clear the mark.
void WindowSettings::clearNoPasswordNextTime(SectionStore &ini) { ini.deleteKey("Config", "nPass"); }

void WindowSettings::forgetStartPassword(SectionStore &ini)
{
    ini.deleteKey("Config", "nPass");
    ini.deleteKey("Config", "pPass");
}
