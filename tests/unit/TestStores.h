#pragma once
// Section stores for the tests: one in memory, or one read from given bytes.
// Neither writes back when it goes.
#include <QTemporaryDir>

#include <memory>

#include "SectionStore.h"
#include "TestFiles.h"

inline std::unique_ptr<SectionStore> memoryStore()
{
    auto store = SectionStore::create(QString());
    store->writeOnDestroy = false;
    return store;
}

// The file name in dir, holding bytes, read into a store; nullptr when it cannot be made.
inline std::unique_ptr<SectionStore> storeOf(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    if (!writeAll(path, bytes)) return nullptr;
    auto store = SectionStore::create(path);
    if (store) store->writeOnDestroy = false;
    return store;
}
