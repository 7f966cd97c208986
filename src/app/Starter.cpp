// VorPass's start: the single-instance check on Qt Core alone. Only a first
// start loads the window part (a private library beside the program, or in
// the installed program's library folder) and its GUI libraries.
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string>

#include "ProcessGuard.h"
#include "ProgramPart.h"
#include "SingleInstance.h"

int main(int argc, char *argv[])
{
    Platform::ProtectProcessMemory();
    // A second start ends here, having asked the first to come forward.
    QString blocked;
    const Platform::InstanceStart start = Platform::BecomeFirstInstance(&blocked);
    if (start == Platform::InstanceStart::Other) return 0;

    std::string errors;
    using Entry = int (*)(int, char **, int, const QString *);
    auto entry = reinterpret_cast<Entry>(
        Platform::LoadProgramPart(VORPASS_GUI_FILE, VORPASS_GUI_FROM_BINDIR, "VorPassGuiMain", &errors));
    if (!entry) {
        if (start == Platform::InstanceStart::Blocked)
            std::fprintf(stderr, "vorpass: %s\n", blocked.toLocal8Bit().replace('\r', ' ').constData());
        std::fprintf(stderr, "vorpass: the window part %s cannot be loaded:%s\n", VORPASS_GUI_FILE, errors.c_str());
        return 1;
    }
    return entry(argc, argv, int(start), &blocked);
}
