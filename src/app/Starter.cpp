// VorPass's start: the single-instance check on Qt Core alone. Only a first
// start loads the window part (a private library beside the program, or in
// the installed program's library folder) and its GUI libraries.
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "Platform.h"

namespace {

// The folder of the running program, with its final slash.
std::string ProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    path.resize(size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

int main(int argc, char *argv[])
{
    Platform::ProtectProcessMemory();
    // A second start ends here, having asked the first to come forward.
    QString blocked;
    const Platform::InstanceStart start = Platform::BecomeFirstInstance(&blocked);
    if (start == Platform::InstanceStart::Other) return 0;

    // Beside the program (the build tree, a portable copy), else installed.
    // Never a bare name: dlopen would search the system's library path.
    const std::string folder = ProgramFolder();
    std::string errors;
    void *window = nullptr;
    if (folder.empty()) errors = "\n  the program's own folder is unknown (/proc/self/exe)";
    for (const std::string &path : {folder + VORPASS_GUI_FILE, folder + VORPASS_GUI_FROM_BINDIR "/" VORPASS_GUI_FILE}) {
        if (folder.empty()) break;
        window = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (window) break;
        const char *error = ::dlerror();
        errors += std::string("\n  ") + (error ? error : path);
    }
    using Entry = int (*)(int, char **, int, const QString *);
    auto entry = window ? reinterpret_cast<Entry>(::dlsym(window, "VorPassGuiMain")) : nullptr;
    if (!entry) {
        if (start == Platform::InstanceStart::Blocked)
            std::fprintf(stderr, "vorpass: %s\n", blocked.toLocal8Bit().replace('\r', ' ').constData());
        std::fprintf(stderr, "vorpass: the window part %s cannot be loaded:%s\n", VORPASS_GUI_FILE, errors.c_str());
        return 1;
    }
    return entry(argc, argv, int(start), &blocked);
}
