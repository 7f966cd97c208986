// Tabs of accounts written as text for the CSV tests: an entry is
// "name|user|pass|url" in UTF-8, "" for an empty entry; a field after the
// URL follows as "|text" when it holds anything.
#pragma once

#include "CodePage.h"
#include "CsvAccounts.h"

#include <QtTest>

using Tab = QStringList;
constexpr int SpelledFields = int(AccountField::Url) + 1;  // the fields an entry's text always spells
using Tabs = QList<Tab>;

inline CodePageCodec codec() { return {Platform::toCodePage, Platform::fromCodePage}; }

inline QByteArray codePageBytes(const QString &text)
{
    QByteArray out;
    if (!Platform::toCodePage(text, &out))
        qFatal("not code page 932: %s", qPrintable(text));
    return out;
}

inline AccountTabs tabsOf(const std::array<QString, AccountBook::TabCount> &names, const Tabs &tabs)
{
    AccountTabs t;
    t.names = names;
    for (int i = 0; i < AccountBook::TabCount; ++i) {
        QList<AccountEntry> list;
        for (const QString &entry : tabs.value(i)) {
            const QStringList f = entry.split(u'|');
            AccountEntry e;
            for (int k = 0; k < AccountEntry::FieldCount; ++k) e.texts[k] = codePageBytes(f.value(k));
            list.append(e);
        }
        t.book.setRows(i, list);
    }
    return t;
}

inline Tabs show(const AccountTabs &t)
{
    Tabs out;
    for (int i = 0; i < AccountBook::TabCount; ++i) {
        Tab tab;
        for (const AccountEntry &entry : t.book.rows(i)) {
            QStringList f;
            for (AccountField field : AccountEntry::Fields) f << Platform::fromCodePage(entry.field(field));
            while (f.size() > SpelledFields && f.last().isEmpty()) f.removeLast();
            tab << (entry.isEmpty() ? QString() : f.join(u'|'));
        }
        out << tab;
    }
    return out;
}
