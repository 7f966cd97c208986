#pragma once
// Every text the window's boxes and prompts show, in one place; the captions
// of its controls stay with the controls.
#include <QString>
#include <QStringList>

#include "SealedFile.h"
#ifdef VORPASS_KDBX
#include "KdbxReader.h"
#endif

namespace WindowMessages {

// ---- the login and the startup password
QString enterPassword();
QString passwordMismatch();
QString passwordTooShort();
QString resetPasswordQuestion();
// While sealed the reset changes the password instead.
QString changePasswordQuestion();
QString passwordTooLong();
QString passwordsDiffer();
// The first password's second entry differs: none is set.
QString firstPasswordsDiffer();
QString confirmPasswordPrompt();
QString lockedNote();
QString lockUnavailable();
QString lockedCloseQuestion();
QString closeRefused(const QStringList &files);

// ---- rows
QString rowCaption(int row, const QString &access);  // also the box's caption
QString deleteRowQuestion(const QString &rowCaption);
QString insertWouldLoseRow();

// ---- the close's backup copy
QString backupFailed(const QString &folder);

// ---- CSV export
QString csvExportQuestion();

// ---- a KeePassXC database's import
QString kdbxDialogTitle();
QString keyFileDialogTitle();
QString kdbxPasswordPrompt(const QString &path);
QString kdbxKeyFileQuestion();
QString kdbxReadError(const QString &path, const QString &error);
QString kdbxTooLarge(const QString &path, int megabytes);
QString replaceLinkQuestion(const QString &path, const QString &target);
QString replaceFileQuestion(const QString &path);

// ---- the sealed account file
QString bothFiles(const QString &encPath, const QString &secPath);
QString sealedFileUnopenable(const QString &encPath, SealedFile::Status status);
QString stopEncryptingQuestion();
QString currentPasswordPrompt();
QString newPasswordPrompt();
QString passwordChanged();
QString passwordUnchanged(const QString &encPath);
QString encryptQuestion(const QString &encPath);
QString encryptPasswordPrompt();
QString encryptPasswordWrong();
QString sodiumMissing(const QString &library);
QString sodiumMissingAtLogin(const QString &library, const QString &encPath);
QString copiesRemoved(const QString &encPath, const QStringList &removed);
QString sealedFileMissing(const QString &encPath, const QString &secPath, bool secExists);
QString replaceSecQuestion(const QString &secPath, const QString &copyPath);
QString interruptedTurnOn(const QString &encPath, const QString &secPath);
QString turnOnFinished(const QStringList &removed);
// The turn-on did not happen: the file that could not be written, and where the accounts stay.
QString turnOnFailed(const QString &unwritable, const QString &secPath);
QString turnOffFailed(const QString &unwritable, const QString &encPath);
// Readable files the turn-on could not remove.
QString readableLeft(const QStringList &files);
QString editsNotRestored();

// ---- what an edit field refuses, and a launch that failed
QString controlCharRefused();
QString charRefused(const QString &character);
QString cannotLaunch(int errorNumber);

// ---- several machines sharing the files through a sync tool
// What came in from the other machine's file: 「（追加 1 行）」 and so on.
QString mergedFromOther(int added, int changed, int deleted);
QString rowKeptTwice(const QString &tabName, int ourRow, const QString &ourAccess, int otherRow,
                     const QString &otherAccess);
QString conflictCopyMerged(const QString &copy, int added, int conflicts);
QString conflictCopyUnreadable(const QString &copy);
QString conflictCopyPasswordPrompt(const QString &copy);
QString noRoomForOther(const QString &tabName);
QString passwordChangedElsewhere();
QString encryptedElsewhere();
QString encryptedElsewherePrompt();
QString joinedSealing(const QString &encPath);
QString closeDropsRowsQuestion();

#ifdef VORPASS_KDBX
QString kdbxUnopenable(const QString &path, KdbxReader::Status status);
#endif

}  // namespace WindowMessages
