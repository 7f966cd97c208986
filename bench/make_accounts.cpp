// Writes a full account file (150 rows with passwords) to the path given.
#include <cstdio>

#include "AccountFile.h"

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_accounts FILE.sec\n");
        return 2;
    }
    if (!writeFullAccountFile(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "make_accounts: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
