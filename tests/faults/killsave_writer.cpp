// Saves the account file in a loop, A and B in turn, the way the program does:
// load the store, change every value, updateFile. Writes one line to stdout
// after each save. The kill test ends it with SIGKILL at random moments.
#include <cstdio>
#include <unistd.h>

#include "SaveTexts.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray a = saveText(0);
    for (;;) {
        auto store = SectionStore::create(path);
        if (!store)
            return 3;
        const QByteArray text = store->buildText();
        if (text != a && text != saveText(1))
            return 4;  // found neither: the test reports it
        writeSaveText(*store, text == a ? 1 : 0);
        store->updateFile();
        store.reset();
        if (::write(STDOUT_FILENO, "saved\n", 6) != 6)
            return 5;
    }
}
