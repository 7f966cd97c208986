// VorPass's start: the single-instance check on Qt Core alone. Only a first
// start loads the window part (a private library beside the program, or in
// the installed program's library folder) and its GUI libraries.
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string>

#include "ProcessGuard.h"
#include "ProgramPart.h"
#include "SingleInstance.h"

int main(int argc, char *argv[])
{
    // Answered before anything else: no display, no instance check.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("VorPass " VORPASS_VERSION "\n", stdout);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs("Usage: vorpass [Qt options such as -platform NAME]\n"
                   "       vorpass --version | --help\n"
                   "VorPass keeps your logins and hands a password to the window you came from (Ctrl+P).\n"
                   "One copy runs per user, whatever the display or session: a second start brings the\n"
                   "running window forward and ends (saying where it is when that is another display);\n"
                   "when the running copy does not answer, it says so and ends with status 1.\n"
                   "A wrong startup password ends the program with status 1.\n"
                   "See vorpass(1).\n",
                   stdout);
        return 0;
    }
    Platform::protectProcessMemory();
    // A second start ends here, having asked the first to come forward.
    QString blocked;
    const Platform::InstanceStart start = Platform::becomeFirstInstance(&blocked);
    if (start == Platform::InstanceStart::Other) return 0;

    std::string errors;
    using Entry = int (*)(int, char **, int, const QString *);
    auto entry = reinterpret_cast<Entry>(
        Platform::loadProgramPart(argv[0], VORPASS_GUI_FILE, VORPASS_PARTS_FROM_BINDIR, "VorPassGuiMain", &errors));
    if (!entry) {
        std::string text;
        if (start == Platform::InstanceStart::Blocked || start == Platform::InstanceStart::Elsewhere)
            text = blocked.toUtf8().replace('\r', ' ').toStdString() + "\n";
        text += "VorPass の画面部分を読み込めません。配布されたフォルダのファイルを、"
                "すべて同じ場所に置いてください。\n";
        text += std::string("the window part ") + VORPASS_GUI_FILE + " cannot be loaded:" + errors;
        Platform::reportStartFailure(text);
        return 1;
    }
    return entry(argc, argv, int(start), &blocked);
}
