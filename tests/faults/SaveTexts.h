#pragma once
// The two account files that the kill test's writer saves in turn: the same
// 150 sections and keys, A with short values, B with long ones, so a file cut
// short or mixed from both is neither.
#include <QByteArray>
#include <memory>

#include "AccountBook.h"
#include "SectionStore.h"

inline void writeSaveText(SectionStore &store, int variant)
{
    const QByteArray fill = variant ? QByteArray(120, 'b') : QByteArray();
    for (int tab = 0; tab < 3; ++tab)
        for (int row = 1; row <= AccountBook::MaxSavedRow; ++row) {
            const QByteArray section = AccountBook::sectionName(tab, row);
            const QByteArray mark = (variant ? "B" : "A") + section;
            store.writeString(section, "Name", mark + "-name" + fill);
            store.writeString(section, "U_ID", mark + "-user");
            // A fixed scrambled text: the file stays the same from save to save.
            store.writeString(section, "Pass", variant ? "7204x6946x42706x43340x10936x2473x62129x2553x29968x518x23163x33721x37823x15191x14761"
                                                       : "7206x3362x62659x41754x10936x2473x62129x2553x29968x518x23163x33721x37823x15191x14761");
            store.writeString(section, "URL", "https://" + mark.toLower() + ".example/" + fill);
        }
}

inline QByteArray saveText(int variant)
{
    auto store = SectionStore::create(QString());
    store->writeOnDestroy = false;
    writeSaveText(*store, variant);
    return store->buildText();
}
