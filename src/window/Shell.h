#pragma once
// Opening documents, web addresses and programs, and choosing a folder.
#include <QByteArray>
#include <QString>

#include "Launcher.h"

class QWidget;

// Splits a program path ending in ".exe " followed by a byte above 32 into
// the program and its parameter text; false when the text does not split.
bool splitDocumentText(const QByteArray &text, QByteArray *file, QByteArray *params);

// Opens text through the platform launcher. On failure shows
// "起動できません。（エラーNo%d）" captioned with the whole text.
Platform::LaunchResult openDocument(const QByteArray &text);

// The number the error message gives a failed launch: the Windows shell's
// number for that reason, which users of the program know.
int launchErrorNumber(Platform::LaunchResult result);

// The folder picker with a title and a start folder. true and folder set on OK.
bool browseForFolder(const QString &title, QString &folder);

// The help page shipped with the program: beside it, else where it was installed.
QString helpPagePath();
// Opens the help page at the part named (empty: its start), whatever the
// folder's name; on failure the box of openDocument, captioned with what
// was to be opened.
Platform::LaunchResult openHelpPage(const QString &part = {});
