// VorPass's start: the single-instance check on Qt Core alone. Only a first
// start loads the window part (a private library beside the program, or in
// the installed program's library folder) and its GUI libraries.
#include <QByteArray>
#include <QString>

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
        std::string text;
        if (start == Platform::InstanceStart::Blocked)
            text = blocked.toUtf8().replace('\r', ' ').toStdString() + "\n";
        text += "VorPass の画面部分を読み込めません。配布されたフォルダーのファイルを、"
                "すべて同じ場所に置いてください。\n";
        text += std::string("the window part ") + VORPASS_GUI_FILE + " cannot be loaded:" + errors;
        Platform::ReportStartFailure(text);
        return 1;
    }
    return entry(argc, argv, int(start), &blocked);
}
