#pragma once
// Account entry rows in memory and in the account store. A tab's list holds
// comma texts of five items (name, user ID, password, URL, empty); the entry
// at index i belongs to grid row i + 1.
#include <QByteArray>
#include <QList>

class SectionStore;
using TEntryList = QList<QByteArray>;

constexpr int MaxSavedRow = 50;         // rows per tab that the account file holds
extern const QByteArray EmptyEntryRow;  // ",,,,"

QByteArray SectionName(int tab, int row);  // tab 0..2 -> "A1".."C50"
QByteArray JoinEntryRow(const QByteArray &name, const QByteArray &uid, const QByteArray &pass, const QByteArray &url);

// Appends rowCount entries read from sections <letter>1..<letter>rowCount.
void LoadEntryList(SectionStore &store, int tab, int rowCount, TEntryList &list);
void SaveEntryRow(SectionStore &store, int tab, const TEntryList &list, int row);
void SaveAllEntryRows(SectionStore &store, const TEntryList &l1, const TEntryList &l2, const TEntryList &l3);

bool DeleteEntryRow(TEntryList &list, int row);
enum class InsertResult { Inserted, NoEntry, WouldLoseRow };
InsertResult InsertEmptyEntryRow(TEntryList &list, int row);
bool MoveEntryRowUp(TEntryList &list, int row);
bool MoveEntryRowDown(TEntryList &list, int row, int rowCount);
// Number (index + 1) of the last entry whose comma text is longer than 6 bytes; 0 if none.
int LastFilledRow(const TEntryList &list);
// Appends empty entry rows until row has an entry.
void FillUpToRow(TEntryList &list, int row);
