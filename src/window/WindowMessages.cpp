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

QString rowCaption(int row, const QString &access) { return U("No%1　%2").arg(row).arg(access); }

QString deleteRowQuestion(const QString &rowCaption)
{
    return U("この行を削除しますか？") + QStringLiteral("\r\r") + rowCaption;
}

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
             "値はそのまま書かれるため、表計算ソフトで開くと「=」「+」「-」「@」で始まる値が"
             "数式として扱われることがあります。\r\r書き出しますか？");
}

QString replaceLinkQuestion(const QString &path, const QString &target)
{
    return U("%1 はリンクです。書き出すと、リンク先の次のファイルが置き換えられます。\r\r%2\r\r置き換えますか？")
        .arg(nativePath(path), nativePath(target));
}

QString replaceFileQuestion(const QString &path) { return U("%1 は既にあります。\r置き換えますか？").arg(nativePath(path)); }

QString bothFiles(const QString &encPath, const QString &secPath)
{
    return U("暗号化されたアカウントファイルを使います。\r"
             "次のファイルは使わず、そのまま残します。\r\r")
        + nativePath(secPath) + QStringLiteral("\r\r") + U("使うファイル：") + nativePath(encPath);
}

QString sealedFileUnopenable(const QString &encPath, SealedFile::Status status)
{
    QString reason;
    switch (status) {
    case SealedFile::Status::Empty: reason = U("ファイルが空です。"); break;
    case SealedFile::Status::NotSealed: reason = U("暗号化されたアカウントファイルではありません。"); break;
    case SealedFile::Status::Truncated: reason = U("ファイルが途中で切れています。"); break;
    case SealedFile::Status::UnknownVersion: reason = U("このソフトより新しい形式のファイルです。"); break;
    case SealedFile::Status::BadHeader: reason = U("ファイルの先頭が壊れています。"); break;
    default: reason = U("暗号を扱えません。"); break;
    }
    return U("以下のアカウントファイルを開けません。") + QStringLiteral("\r\r") + nativePath(encPath) + QStringLiteral("\r\r") + reason;
}

QString stopEncryptingQuestion()
{
    return U("アカウントファイルの暗号化をやめますか？\r\r"
             "終了時にアカウントを暗号化しないファイルに戻し、起動時パスワードも\r"
             "これまでの形で設定ファイルに残します。ファイルを手にした人は、\r"
             "パスワードを知らなくてもすべてのアカウントを読めるようになります。");
}

QString currentPasswordPrompt()
{
    return U("アカウントファイルは暗号化されています。\r今の起動時パスワードを入力してください。");
}

QString newPasswordPrompt()
{
    return U("新しい起動時パスワードを入力してください（３字以上）。");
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

QString controlCharRefused() { return U("改行や制御文字は入力できません。"); }

QString charRefused(const QString &character)
{
    return U("「%1」はこのソフトでは使えない文字です（Shift-JISにない文字）。").arg(character);
}

QString cannotLaunch(int errorNumber) { return QStringLiteral("起動できません。（エラーNo%1）").arg(errorNumber); }

}  // namespace WindowMessages
