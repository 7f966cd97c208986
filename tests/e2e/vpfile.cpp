// Reads and writes single values of the program's files, as the program
// would, for the real-window tests:
//   vpfile get|getpass FILE SECTION KEY
//   vpfile put|putpass FILE SECTION KEY VALUE
//   vpfile seal|open ...  (the sealed file: vpsealed.cpp)
#include <cstdio>
#include <cstring>

#include "SectionStore.h"

int sealedCommand(int argc, char **argv);

int main(int argc, char **argv)
{
    if (argc > 1 && (!std::strcmp(argv[1], "seal") || !std::strcmp(argv[1], "open")))
        return sealedCommand(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: vpfile get|getpass|put|putpass FILE SECTION KEY [VALUE]\n");
        return 2;
    }
    const char *verb = argv[1];
    QString error;
    auto store = SectionStore::create(QString::fromLocal8Bit(argv[2]), &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QByteArray section = argv[3], key = argv[4];
    if (!std::strcmp(verb, "get") || !std::strcmp(verb, "getpass")) {
        store->writeOnDestroy = false;
        const QByteArray v = !std::strcmp(verb, "get") ? store->readString(section, key, "<none>")
                                                         : store->readScrambled(section, key);
        std::fwrite(v.constData(), 1, v.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    if (argc < 6) return 2;
    if (!std::strcmp(verb, "put"))
        store->writeString(section, key, argv[5]);
    else if (!std::strcmp(verb, "putpass"))
        store->writeScrambled(section, key, argv[5]);
    else
        return 2;
    return 0;
}
