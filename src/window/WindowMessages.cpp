/*
 * Builds the Japanese texts the program puts before the user: questions, prompts, notices and
 * error reports on passwords, sealing, merging, CSV and KeePass import. The functions only compose
 * and return a QString; they show nothing, touch no file and share no state, so whatever a text
 * says has happened must already be true when the caller shows it. Paths mostly pass through
 * nativePath, and lists of files through fileLines. Lines are broken with \r and paragraphs with
 * \r\r.
 */
#include "WindowMessages.h"

#include <QDir>

#include "AccountBook.h"
#include "Util.h"

namespace WindowMessages {

namespace {
// A path as the system writes it ("\\" on Windows).
QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }
}  // namespace

QString enterPassword() { return U("パスワードを入れてください。"); }

QString passwordMismatch() { return U("パスワードが一致しません。"); }

QString passwordTooShort() { return U("パスワードを３字以上入力してください。"); }

QString resetPasswordQuestion() { return U("このソフト起動時のパスワードをリセットしますか？"); }

QString changePasswordQuestion() { return U("起動時パスワードを変更しますか？"); }

// Both limits are the same one: a full-width character takes two bytes in code page 932, so 28
// bytes hold 14 of them.
QString passwordTooLong() { return U("パスワードは28バイト（全角では14字）以内で入力してください。"); }

// For a change of an existing password: it says the old one still holds. firstPasswordsDiffer is
// the counterpart for when none has been set yet.
QString passwordsDiffer()
{
    return U("確認のために入力したパスワードが一致しません。\r起動時パスワードは変えていません。もう一度入力してください。");
}

QString firstPasswordsDiffer()
{
    return U("確認のために入力したパスワードが一致しません。\r起動時パスワードはまだ設定していません。もう一度入力してください。");
}

QString confirmPasswordPrompt() { return U("確認のため、新しい起動時パスワードをもう一度入力してください。"); }

QString lockedNote() { return U("一定時間操作がなかったため、ロックしました。"); }

QString lockUnavailable()
{
    return U("パスワード無しで起動する設定では、ロックしても誰でもすぐに開けるため、自動ロックは使えません。");
}

// Closing while locked would drop what was typed on the settings page before the lock, so "yes"
// here means losing it.
QString lockedCloseQuestion()
{
    return U("ロックの前に「設定」ページで入力して、まだ保存していない内容があります。\r"
             "終了すると、その内容は失われます。\r\r終了しますか？");
}

// One native path per line with no break after the last, so callers add their own spacing around
// the block. An empty list gives an empty text.
static QString fileLines(const QStringList &files)
{
    QStringList shown;
    for (const QString &file : files) shown << nativePath(file);
    return shown.join(QStringLiteral("\r"));
}

// Tells the user that the changes are still held and the program is still running, so it fits only
// where the close has really been called off.
QString closeRefused(const QStringList &files)
{
    return U("以下のファイルが書き込めません！") + QStringLiteral("\r\r") + fileLines(files) + QStringLiteral("\r\r")
        + U("変更はまだ失われていません。このソフトは終了していません。\r"
            "ディスクの空きを作るか、フォルダがあるか確かめてから、もう一度終了してください。");
}

// The row number goes in first and the user's text last, so a percent sign in that text is not
// taken for a marker.
QString rowCaption(int row, const QString &access) { return U("No%1　%2").arg(row).arg(access); }

// The parameter hides the function of the same name; it is expected to hold a caption already
// built. It is appended, not put in with arg, so percent signs in it stay as they are.
QString deleteRowQuestion(const QString &rowCaption)
{
    return U("この行を削除しますか？") + QStringLiteral("\r\r") + rowCaption;
}

// %1 stands twice in the text, and the one arg call fills both with the last row that can be
// saved.
QString insertWouldLoseRow()
{
    return U("この行に挿入すると、%1行目のアカウントが保存できる範囲（%1行）の外に出てしまいます。\r"
             "先に不要な行を削除してください。")
        .arg(AccountBook::MaxSavedRow);
}

QString backupFailed(const QString &folder)
{
    return U("以下のフォルダにバックアップできません！") + QStringLiteral("\r\r") + nativePath(folder);
}

QString csvExportQuestion()
{
    return U("書き出すCSVファイルには、すべてのパスワードが暗号化されずにそのまま書かれます。\r"
             "誰でも読める場所に置かず、使い終わったら削除してください。\r"
             "表計算ソフトで開くと、「=」「+」「-」「@」で始まる値は数式と見なされ、\r"
             "表示が変わったり計算されたりすることがあります。\r\r書き出しますか？");
}

// The arg call with two texts fills both markers in one pass, so a "%2" inside the link's own path
// stays as it is. Two chained calls would put the target there too.
QString replaceLinkQuestion(const QString &path, const QString &target)
{
    return U("%1 はリンクです。書き出すと、リンク先の次のファイルが置き換えられます。\r\r%2\r\r置き換えますか？")
        .arg(nativePath(path), nativePath(target));
}

QString replaceFileQuestion(const QString &path) { return U("%1 は既にあります。\r置き換えますか？").arg(nativePath(path)); }

// The text names the unencrypted file first, as the one left alone, and then the encrypted one in
// use: the reverse of the parameters.
QString bothFiles(const QString &encPath, const QString &secPath)
{
    return U("暗号化されたアカウントファイルを使います。\r"
             "次のファイルは使わず、そのまま残します。\r\r")
        + nativePath(secPath) + QStringLiteral("\r\r") + U("使うファイル：") + nativePath(encPath) + QStringLiteral("\r\r")
        + U("残したファイルは暗号化されていないため、手にした人は中のアカウントを読めます。");
}

// Each status gives its own reason, set below the path and the assurance that nothing was written.
// The caller must therefore not have written to the file before showing this.
QString sealedFileUnopenable(const QString &encPath, SealedFile::Status status)
{
    QString reason;
    switch (status) {
    case SealedFile::Status::Empty: reason = U("ファイルが空です。"); break;
    case SealedFile::Status::NotSealed: reason = U("暗号化されたアカウントファイルではありません。"); break;
    case SealedFile::Status::Truncated: reason = U("ファイルが途中で切れています。"); break;
    case SealedFile::Status::Extended:
        reason = U("ファイルが壊れています（記録された長さより長く、後ろに何かが付いています）。");
        break;
    case SealedFile::Status::UnknownVersion: reason = U("このソフトより新しい形式のファイルです。"); break;
    case SealedFile::Status::BadHeader: reason = U("ファイルの先頭が壊れています。"); break;
    // Every status not listed above ends here, so a new kind of damage needs its own case or it
    // will be reported as a library or memory problem.
    default: reason = U("暗号化のライブラリ（%1）を使えないか、メモリが足りません。").arg(SealedFile::libraryName()); break;
    }
    // A damaged file is left exactly as it is.
    return U("以下のアカウントファイルを開けません。ファイルには何も書き込んでいません。") + QStringLiteral("\r\r")
        + nativePath(encPath) + QStringLiteral("\r\r") + reason;
}

QString stopEncryptingQuestion()
{
    return U("アカウントファイルの暗号化をやめますか？\r\r"
             "終了時にアカウントファイルは暗号化されないファイルに戻り、起動時パスワードは\r"
             "以前と同じく、暗号化ではなくスクランブルした形で設定ファイルに保存されます。\r"
             "ファイルを手にした人は、パスワードを知らなくてもすべてのアカウントを読めるようになります。");
}

QString currentPasswordPrompt()
{
    return U("アカウントファイルは暗号化されています。\r現在の起動時パスワードを入力してください。");
}

QString newPasswordPrompt()
{
    return U("新しい起動時パスワードを入力してください（３字以上、28バイト以内）。");
}

QString passwordChanged()
{
    return U("起動時パスワードを変更しました。\r次回からは新しいパスワードで起動してください。");
}

QString passwordUnchanged(const QString &encPath)
{
    return U("起動時パスワードを変更できませんでした。\r"
             "アカウントファイルは元のパスワードのまま残しています。")
        + QStringLiteral("\r\r") + nativePath(encPath);
}

// Agreeing is only the first step: the text announces that the current password is asked for next,
// and that the sealing itself happens when the program ends. A change to either step must be
// carried into this wording.
QString encryptQuestion(const QString &encPath)
{
    return U("アカウントファイルを暗号化しますか？\r\r"
             "・起動時パスワードを忘れると、アカウントは二度と読めません。取り戻す方法はありません。\r"
             "・暗号化したファイル（%1）は、Windows版のVorPassでは読めません。\r"
             "・暗号化は、このソフトを終了するときに行います。\r\r"
             "「はい」のあと、確認のため現在の起動時パスワードを入力してください。")
        .arg(nativePath(encPath));
}

QString encryptPasswordPrompt() { return U("確認のため、現在の起動時パスワードを入力してください。"); }

QString encryptPasswordWrong()
{
    return U("パスワードが一致しません。\rアカウントファイルは暗号化しません。");
}

QString sodiumMissing(const QString &library)
{
    return U("暗号化に必要なライブラリ %1 を読み込めません。\r"
             "アカウントファイルは暗号化しません。ファイルには何も書き込んでいません。")
        .arg(library);
}

// The login counterpart of sodiumMissing: here the accounts cannot be opened at all, so the text
// names the file and says that the program ends.
QString sodiumMissingAtLogin(const QString &library, const QString &encPath)
{
    return U("暗号化に必要なライブラリ %1 を読み込めないため、以下のアカウントファイルを開けません。")
        .arg(library)
        + QStringLiteral("\r\r") + nativePath(encPath) + QStringLiteral("\r\r") + U("ファイルには何も書き込まずに終了します。");
}

// Speaks of the copies as already deleted, so removed should list only files that are really gone;
// those that could not be deleted belong in readableLeft.
QString copiesRemoved(const QString &encPath, const QStringList &removed)
{
    return U("アカウントファイルを暗号化しました。\r\r") + nativePath(encPath) + QStringLiteral("\r\r")
        + U("誰でも読める次の写しは、このソフトが作ったものなので削除しました。") + QStringLiteral("\r\r")
        + fileLines(removed);
}

// "No" ends the program without writing, which leaves time to bring the missing file back. What
// "yes" does depends on secExists: start from the unencrypted file, or start with no accounts.
QString sealedFileMissing(const QString &encPath, const QString &secPath, bool secExists)
{
    QString text = U("設定ファイルではアカウントファイルを暗号化することになっていますが、"
                     "暗号化されたアカウントファイルがありません。") + QStringLiteral("\r\r") + nativePath(encPath) + QStringLiteral("\r\r")
        + U("別の場所に移したか、同期がまだ終わっていないのかもしれません。\r"
            "「いいえ」で、何も書き込まずに終了します（ファイルを戻してから起動し直してください）。\r");
    if (secExists)
        text += U("「はい」で、暗号化されていない次のアカウントファイルで起動します。") + QStringLiteral("\r\r") + nativePath(secPath);
    else
        text += U("「はい」で、アカウントが空のまま起動します。");
    return text + QStringLiteral("\r\r") + U("暗号化されていないファイルで起動しますか？");
}

// Describes what will happen at exit: secPath is replaced, and its present content is kept under
// the name copyPath.
QString replaceSecQuestion(const QString &secPath, const QString &copyPath)
{
    return U("暗号化されていない次のアカウントファイルが既にあります。") + QStringLiteral("\r\r") + nativePath(secPath) + QStringLiteral("\r\r")
        + U("暗号化をやめると、終了時にこのファイルを置き換えます。元のファイルは次の名前で残します。") + QStringLiteral("\r\r")
        + nativePath(copyPath) + QStringLiteral("\r\r") + U("置き換えますか？");
}

// For a start that finds both the encrypted file and the readable one from before. Entering the
// password finishes the job and deletes the readable file; turnOnFinished reports that.
QString interruptedTurnOn(const QString &encPath, const QString &secPath)
{
    return U("前回、アカウントファイルの暗号化が途中で終わりました。\r"
             "暗号化されたファイルと、誰でも読める暗号化前のファイルが両方あります。") + QStringLiteral("\r\r")
        + nativePath(encPath) + QStringLiteral("\r") + nativePath(secPath) + QStringLiteral("\r\r")
        + U("起動時パスワードを入力すると暗号化を終え、暗号化前のファイルを削除します。\r"
            "それまでは、暗号化前のファイルを手にした人はすべてのアカウントを読めます。");
}

QString turnOnFinished(const QStringList &removed)
{
    return U("途中で終わっていた暗号化を終えました。\r誰でも読める次のファイルを削除しました。") + QStringLiteral("\r\r")
        + fileLines(removed);
}

// Two paths with different roles: unwritable is the file that failed, secPath the one where the
// accounts still stand unencrypted. turnOffFailed mirrors this with the encrypted file.
QString turnOnFailed(const QString &unwritable, const QString &secPath)
{
    return U("アカウントファイルを暗号化できませんでした。次のファイルが書き込めません。") + QStringLiteral("\r\r")
        + nativePath(unwritable) + QStringLiteral("\r\r")
        + U("アカウントは暗号化されないまま次のファイルにあり、起動時パスワードも今までどおりです。何も削除していません。")
        + QStringLiteral("\r\r") + nativePath(secPath) + QStringLiteral("\r\r")
        + U("ディスクの空きを作ってから、「設定」ページでもう一度「アカウントファイルを暗号化する」を選んでください。");
}

QString turnOffFailed(const QString &unwritable, const QString &encPath)
{
    return U("暗号化をやめられませんでした。次のファイルが書き込めません。") + QStringLiteral("\r\r")
        + nativePath(unwritable) + QStringLiteral("\r\r")
        + U("アカウントは暗号化されたまま次のファイルにあります。") + QStringLiteral("\r\r") + nativePath(encPath)
        + QStringLiteral("\r\r")
        + U("ディスクの空きを作ってから、「設定」ページでもう一度「アカウントファイルを暗号化する」のチェックを外してください。");
}

QString readableLeft(const QStringList &files)
{
    return U("誰でも読める次のファイルを削除できませんでした。暗号化されていないので、手にした人は中身を読めます。\r"
             "できるだけ早く削除してください。")
        + QStringLiteral("\r\r") + fileLines(files);
}

QString editsNotRestored()
{
    return U("ロックの前に「設定」ページで入力していた内容を元に戻せませんでした。\r"
             "アカウントファイルが別の場所で書き換えられたためです。");
}

QString controlCharRefused() { return U("改行や制御文字は入力できません。"); }

QString charRefused(const QString &character)
{
    return U("「%1」はこのソフトでは使えない文字です（Shift-JISにない文字）。").arg(character);
}

// The number comes from launchErrorNumber: a file not found gives 2 and so "エラーNo2", while a
// failure without a number of its own gives 0.
QString cannotLaunch(int errorNumber) { return QStringLiteral("起動できません。（エラーNo%1）").arg(errorNumber); }

// Counts of zero are left out. With 2 added, 0 changed and 1 deleted the brackets hold "追加 2 行、削除
// 1 行".
QString mergedFromOther(int added, int changed, int deleted)
{
    QStringList parts;
    if (added) parts.append(U("追加 %1 行").arg(added));
    if (changed) parts.append(U("変更 %1 行").arg(changed));
    if (deleted) parts.append(U("削除 %1 行").arg(deleted));
    // With all three counts at zero the sentence stands without brackets, which would otherwise be
    // empty.
    if (parts.isEmpty()) return U("他の端末の変更を取り込みました。");
    return U("他の端末の変更を取り込みました（%1）").arg(parts.join(U("、")));
}

// %1 stands twice, so the tab name is filled into both lines by the first call. Each arg fills the
// lowest marker left, so the calls must keep the order of the numbers: our row and its text, then
// the other's.
QString rowKeptTwice(const QString &tabName, int ourRow, const QString &ourAccess, int otherRow, const QString &otherAccess)
{
    return U("同じ行がこの端末と他の端末で別々に変更されたため、両方を残しました。\r"
             "%1のNo%2「%3」：この端末の内容\r%1のNo%4「%5」：他の端末の内容")
        .arg(tabName)
        .arg(ourRow)
        .arg(ourAccess)
        .arg(otherRow)
        .arg(otherAccess);
}

// The counts go in before the copy's name, so a percent sign in the name is not taken for a
// marker.
QString conflictCopyMerged(const QString &copy, int added, int conflicts)
{
    return U("同期ツールが作った競合コピーを取り込み、削除しました（追加 %1 行、両方を残した行 %2 行）。\r\r%3")
        .arg(added)
        .arg(conflicts)
        .arg(copy);
}

QString conflictCopyUnreadable(const QString &copy)
{
    return U("同期ツールが作った競合コピーを開けませんでした。ファイルはそのまま残しています。\r\r%1").arg(copy);
}

QString conflictCopyPasswordPrompt(const QString &copy)
{
    return U("同期ツールが作った次の競合コピーは、今とは別の起動時パスワードで暗号化されています。\r\r%1\r\r"
             "そのパスワードを入力すると、中の行を取り込んでからコピーを削除します。\r"
             "キャンセルすると、コピーはそのまま残します。")
        .arg(copy);
}

QString noRoomForOther(const QString &tabName)
{
    return U("他の端末の変更を取り込む空き行が「%1」にありません。何も書き込んでいません。\r"
             "行を削除するか空けてから、もう一度保存してください。")
        .arg(tabName);
}

QString passwordChangedElsewhere() { return U("起動時パスワードが他の端末で変更されました。\r新しい起動時パスワードを入力してください。"); }

// A notice that this device's changes are not written anywhere yet; encryptedElsewherePrompt is
// the text that asks for the password, and joinedSealing reports that both sides' changes were
// written.
QString encryptedElsewhere()
{
    return U("他の端末でアカウントファイルの暗号化が有効にされました。\r"
             "この端末では暗号化されていないファイルを書き込みません。"
             "この端末の変更は、起動時パスワードを入力して暗号化されたファイルを開くまで、どこにも書き込まれていません。\r"
             "次に保存するとき、もう一度起動時パスワードをたずねます。");
}

QString encryptedElsewherePrompt()
{
    return U("他の端末でアカウントファイルの暗号化が有効にされました。\r"
             "この端末の変更を暗号化されたファイルに書き込むには、その起動時パスワードを入力してください。");
}

QString joinedSealing(const QString &encPath)
{
    return U("他の端末でアカウントファイルの暗号化が有効にされました。\r"
             "この端末の変更も、他の端末の変更と合わせて次の暗号化されたファイルに書き込みました。")
        + QStringLiteral("\r\r") + nativePath(encPath) + QStringLiteral("\r\r")
        + U("次回からは起動のたびに起動時パスワードが必要です。");
}

// "Yes" discards the unwritten changes. "No" keeps the program open, and the next save asks for
// the password again.
QString closeDropsRowsQuestion()
{
    return U("他の端末でアカウントファイルが暗号化されたため、この端末の変更はどこにも書き込まれていません。\r"
             "終了すると、この変更は失われます。\r"
             "「いいえ」で終了をやめます。もう一度保存すると、起動時パスワードをたずねます。\r\r"
             "変更を捨てて終了しますか？");
}

QString kdbxDialogTitle() { return U("KeePassXCデータベースから読み込み"); }

QString keyFileDialogTitle() { return U("キーファイルを選ぶ"); }

QString kdbxPasswordPrompt(const QString &path)
{
    return U("データベースのマスターパスワードを入れてください:\r%1").arg(nativePath(path));
}

QString kdbxKeyFileQuestion()
{
    return U("このデータベースは、パスワードのほかにキーファイルでも守られていますか？\r"
             "「はい」を選ぶと、キーファイルを選べます。");
}

// Error and path are filled in one pass, so a marker-like text in the error cannot swallow the
// path.
QString kdbxReadError(const QString &path, const QString &error)
{
    return U("ファイルを読み込めません（%1）。\r何も読み込みませんでした。\r\r%2").arg(error, nativePath(path));
}

// Reuses the read error with the limit as its reason: with 64 megabytes the brackets read "64
// MBを超えるファイルは読みません".
QString kdbxTooLarge(const QString &path, int megabytes)
{
    return kdbxReadError(path, U("%1 MBを超えるファイルは読みません").arg(megabytes));
}

#ifdef VORPASS_KDBX
// Built only with VORPASS_KDBX, as the one function here that takes a KdbxReader type.
QString kdbxUnopenable(const QString &path, KdbxReader::Status status)
{
    using Status = KdbxReader::Status;
    QString why;
    // There is no default, so a compiler that checks switches over enums can point out a status
    // without a reason.
    switch (status) {
    // Ok has no reason to give: why stays empty and only the closing lines would remain, so call
    // this for failures only.
    case Status::Ok: break;
    case Status::NotKeePass: why = U("KeePassのデータベース（.kdbx）ではありません。"); break;
    case Status::UnsupportedVersion:
        why = U("このバージョンのKeePassデータベースは読めません（読めるのはKDBX 3.1と4）。");
        break;
    case Status::Unsupported: why = U("このデータベースの暗号やデータの形式には対応していません。"); break;
    case Status::TooCostly: why = U("このデータベースは鍵の計算に時間やメモリがかかりすぎるため、開きません。"); break;
    case Status::WrongKey: why = U("パスワードかキーファイルが違います。"); break;
    // Names a wrong password or key file as a possible cause too, unlike WrongKey, which names
    // nothing else.
    case Status::Damaged: why = U("データベースが壊れているか、パスワードかキーファイルが違います。"); break;
    case Status::Unavailable:
        why = U("データベースを読むためのライブラリ（libsodium、libcrypto、libargon2、zlib）を読み込めないか、"
                "メモリが足りません。");
        break;
    }
    // The reasons end without a line break, so the closing text brings its own.
    return why + U("\r何も読み込みませんでした。\r\r") + nativePath(path);
}
#endif

}  // namespace WindowMessages
