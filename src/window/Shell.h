#pragma once
// Opening documents, web addresses and programs, and choosing a folder.
#include <QByteArray>
#include <QString>

class QWidget;

// Splits a program path ending in ".exe " followed by a byte above 32 into
// the program and its parameter text; false when the text does not split.
bool splitDocumentText(const QByteArray &text, QByteArray *file, QByteArray *params);

// Opens text through the platform launcher; above 32 is success. On failure
// shows "起動できません。（エラーNo%d）" captioned with the whole text.
int openDocument(const QByteArray &text);

// The folder picker with a title and a start folder. true and folder set on OK.
bool browseForFolder(const QString &title, QString &folder);

// Address of the help page shipped with the program (file URL).
QByteArray helpPageAddress();
