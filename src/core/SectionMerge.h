#pragma once
// The configuration file merged by key: a session writes only the keys it
// changed and takes every other from the file as it is on disk.
#include <QByteArray>
#include <QList>

class SectionStore;

struct KeyChange {
    QByteArray section, key;
    QByteArray value;      // the key's line after its "="
    bool deleted = false;  // the key was removed
    friend bool operator==(const KeyChange &, const KeyChange &) = default;
};

namespace SectionMerge {

// The keys whose values differ from before to after, two texts of the
// section format, by its lookup rules (the first section and key of a name,
// names without ASCII case): in the order of after, then the keys removed.
QList<KeyChange> changedKeys(const QByteArray &before, const QByteArray &after);
// The changes written into the store, in order.
void apply(SectionStore &store, const QList<KeyChange> &changes);

}  // namespace SectionMerge
