#pragma once
// Every text the window's boxes and prompts show, in one place; the captions
// of its controls stay with the controls.
#include <QString>
#include <QStringList>

#include "SealedFile.h"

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
QString editsNotRestored();

// ---- what an edit field refuses, and a launch that failed
QString controlCharRefused();
QString charRefused(const QString &character);
QString cannotLaunch(int errorNumber);

}  // namespace WindowMessages
