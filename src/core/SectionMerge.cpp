#include "SectionMerge.h"

#include <QHash>

#include "LineFile.h"
#include "SectionStore.h"

namespace {

struct Key {
    QByteArray section, key, value;
};

// The first value of each section and key, in file order; keyed by the names
// in lower case.
struct Keys {
    QList<Key> order;
    QHash<QByteArray, qsizetype> index;
};

QByteArray folded(const QByteArray &section, const QByteArray &key)
{
    QByteArray name = section.toLower();
    name += '\n';  // no name holds a line end
    name += key.toLower();
    return name;
}

Keys keysOf(const QByteArray &text)
{
    Keys keys;
    QByteArray section;
    bool inSection = false;
    QHash<QByteArray, bool> sectionSeen;  // only the first section of a name is looked up
    bool counted = false;
    LineFile::forEachLine(text, [&](const char *data, qsizetype size) {
        if (size == 0 || data[0] == ';') return;
        if (size >= 2 && data[0] == '[' && data[size - 1] == ']') {
            section = QByteArray(data + 1, size - 2);
            const QByteArray name = section.toLower();
            counted = !sectionSeen.contains(name);
            sectionSeen.insert(name, true);
            inSection = true;
            return;
        }
        if (!inSection || !counted) return;
        const QByteArray line(data, size);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) return;
        const QByteArray key = line.left(eq);
        const QByteArray name = folded(section, key);
        if (keys.index.contains(name)) return;
        keys.index.insert(name, keys.order.size());
        keys.order.append({section, key, line.mid(eq + 1)});
    });
    return keys;
}

}  // namespace

namespace SectionMerge {

QList<KeyChange> changedKeys(const QByteArray &before, const QByteArray &after)
{
    const Keys was = keysOf(before), now = keysOf(after);
    QList<KeyChange> changes;
    for (const Key &k : now.order) {
        const auto it = was.index.constFind(folded(k.section, k.key));
        if (it == was.index.constEnd() || was.order[*it].value != k.value)
            changes.append({k.section, k.key, k.value, false});
    }
    for (const Key &k : was.order)
        if (!now.index.contains(folded(k.section, k.key))) changes.append({k.section, k.key, {}, true});
    return changes;
}

void apply(SectionStore &store, const QList<KeyChange> &changes)
{
    for (const KeyChange &c : changes) {
        if (c.deleted)
            store.deleteKey(c.section, c.key);
        else
            store.writeString(c.section, c.key, c.value);
    }
}

}  // namespace SectionMerge
