#pragma once
// Comma text of a string list, on code page 932 bytes: the join quotes an item
// holding a byte 1..32, a double quote or a comma; the split treats bytes 1..32
// and commas outside quotes as separators and drops an empty last item.
#include <QByteArray>
#include <QList>

QByteArray joinCommaText(const QList<QByteArray> &items);
QList<QByteArray> splitCommaText(const QByteArray &text);
