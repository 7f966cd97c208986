// vpfile's sealed-file commands, at the least key-derivation cost:
//   vpfile seal PLAIN SEALED PASSWORD_FILE   seals the bytes of PLAIN into SEALED
//   vpfile open SEALED PASSWORD_FILE PLAIN   writes the opened text to PLAIN
// The password is a file's bytes: a command line under Wine passes through
// the Windows code page and would change a non-ASCII one.
// Exit status: 0 done, 3 wrong password or changed file, 4 any other verdict
// (named on the error output), 1 a file that cannot be read or written.
#include <QFile>
#include <cstdio>
#include <cstring>

#include "SealedFile.h"

namespace {
bool readAll(const char *name, QByteArray *bytes)
{
    QFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

bool writeAll(const char *name, QByteArrayView bytes)
{
    QFile file(QString::fromLocal8Bit(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size();
}

const char *statusName(SealedFile::Status status)
{
    switch (status) {
    case SealedFile::Status::Ok: return "ok";
    case SealedFile::Status::Empty: return "empty";
    case SealedFile::Status::NotSealed: return "not sealed";
    case SealedFile::Status::UnknownVersion: return "unknown version";
    case SealedFile::Status::BadHeader: return "bad header";
    case SealedFile::Status::Truncated: return "truncated";
    case SealedFile::Status::Extended: return "extended";
    case SealedFile::Status::WrongPasswordOrDamaged: return "wrong password or damaged";
    case SealedFile::Status::Failed: return "failed";
    }
    return "?";
}
}  // namespace

int sealedCommand(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    QByteArray input, password;
    const bool seal = !std::strcmp(argv[1], "seal");
    if (!readAll(argv[2], &input) || !readAll(argv[seal ? 4 : 3], &password))
        return 1;
    const SecretBytes secret = SecretBytes::fromBytes(password);
    SealedFile::wipe(password);
    if (seal) {
        const QByteArray sealed = SealedFile::seal(input, secret, KdfParams::minimal());
        return !sealed.isEmpty() && writeAll(argv[3], sealed) ? 0 : 1;
    }
    const SealedFile::OpenResult result = SealedFile::open(input, secret);
    if (result.status != SealedFile::Status::Ok) {
        std::fprintf(stderr, "%s\n", statusName(result.status));
        return result.status == SealedFile::Status::WrongPasswordOrDamaged ? 3 : 4;
    }
    return writeAll(argv[4], result.text.view()) ? 0 : 1;
}
