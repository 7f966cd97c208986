#pragma once
// Section stores for the tests: one in memory, or one read from given bytes.
// Neither writes back when it goes.
#include <QTemporaryDir>

#include <memory>

#include "SectionStore.h"
#include "TestFiles.h"

inline std::unique_ptr<SectionStore> MemoryStore()
{
    auto store = SectionStore::Create(QString());
    store->WriteOnDestroy = false;
    return store;
}

// The file name in dir, holding bytes, read into a store; nullptr when it cannot be made.
inline std::unique_ptr<SectionStore> StoreOf(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    if (!WriteAll(path, bytes)) return nullptr;
    auto store = SectionStore::Create(path);
    if (store) store->WriteOnDestroy = false;
    return store;
}
