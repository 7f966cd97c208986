#include "ProgramPart.h"
#include "SystemParts.h"

#include <cstdio>
#include <vector>

#include <dlfcn.h>

namespace Platform {

void *loadProgramPart(const char *fileName, const char *fromProgramFolder, const char *symbol, std::string *errors)
{
    const std::string folder = Detail::programFolder();
    if (folder.empty()) {
        *errors += "\n  the program's own folder is unknown";
        return nullptr;
    }
    std::vector<std::string> paths = {folder + fileName};
    if (*fromProgramFolder) paths.push_back(folder + fromProgramFolder + "/" + fileName);
    for (const std::string &path : paths) {
        // Functions bind at their first call, as in any program linked the
        // usual way: binding every Qt function at once made the start 2 % slower.
        // A library of the wrong Qt is still refused here, by its versions.
        void *library = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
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
