/*
 * Builds the Japanese texts that tell the user why the single-instance check or a safe save will
 * not go on. The functions keep no state: each returns a new string and leaves showing it to the
 * caller. Lines are parted by \r, and a path comes last, on a line of its own, in the system's
 * separators.
 */
#include "PlatformMessages.h"

#include <QDir>

namespace Platform::Messages {

namespace {
// A path as the system writes it ("\\" on Windows).
QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }
}  // namespace

QString instanceFolderNotPrivate(const QString &folder)
{
    return QStringLiteral("以下のフォルダはほかのユーザーのものか、ほかのユーザーも使えるため、"
                          "二重起動の確認に使えません。\r\r")
        + nativePath(folder);
}

QString instanceOnOtherDisplay(const QString &place)
{
    return QStringLiteral("VorPass はほかの画面（%1）で既に起動しています。\r"
                          "同じファイルを二つの VorPass で開くと変更が失われるため、"
                          "ここでは起動しません。\r"
                          "そちらの VorPass を終了してから、ここで起動してください。")
        .arg(place);
}

QString instanceNotAnswering(qint64 processId, const QString &lockFile)
{
    // An id of 0 or below drops the bracketed part; 42 gives （プロセス番号 42）. The path is joined on
    // after arg() has run, so a "%1" in a file name stays as it is.
    return QStringLiteral("VorPass は既に起動していますが、応答がありません")
        + (processId > 0 ? QStringLiteral("（プロセス番号 %1）").arg(processId) : QString())
        + QStringLiteral("。\r応答しない VorPass を終了してから、もう一度起動してください。\r\r") + nativePath(lockFile);
}

QString instanceNotAnswering()
{
    return QStringLiteral("起動中の VorPass が応答しません。終了してから、もう一度起動してください。");
}

QString instanceRunning(const QString &lockFile)
{
    return QStringLiteral("VorPass は既に起動しています。\rそちらの VorPass を使ってください。\r\r") + nativePath(lockFile);
}

QString instanceFileUncreatable(const QString &lockFile)
{
    return QStringLiteral("以下のファイルを作れないため、二重起動の確認ができません。\r\r") + nativePath(lockFile);
}

QString noWriteThroughOtherUsersLink(const QString &link)
{
    return QStringLiteral("このリンクはほかのユーザーが作ったものなので、リンク先には書き込みません。\r") + nativePath(link);
}

QString noWriteThroughLink(const QString &link)
{
    return QStringLiteral("リンクを通しては書き込みません。\r") + nativePath(link);
}

}  // namespace Platform::Messages
