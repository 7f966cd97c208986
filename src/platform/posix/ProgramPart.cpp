#include "ProgramPart.h"

#include <cstdio>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace Platform {

namespace {

// The folder of the running program, with its final slash.
std::string programFolder()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    path.resize(size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

void *loadProgramPart(const char *fileName, const char *fromProgramFolder, const char *symbol, std::string *errors)
{
    const std::string folder = programFolder();
    if (folder.empty()) {
        *errors += "\n  the program's own folder is unknown (/proc/self/exe)";
        return nullptr;
    }
    std::vector<std::string> paths = {folder + fileName};
    if (*fromProgramFolder) paths.push_back(folder + fromProgramFolder + "/" + fileName);
    for (const std::string &path : paths) {
        void *library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char *error = ::dlerror();
            *errors += std::string("\n  ") + (error ? error : path);
            continue;
        }
        if (void *entry = ::dlsym(library, symbol)) return entry;
        *errors += "\n  " + path + ": no " + symbol;
    }
    return nullptr;
}

void reportStartFailure(const std::string &utf8Text) { std::fprintf(stderr, "vorpass: %s\n", utf8Text.c_str()); }

}  // namespace Platform
