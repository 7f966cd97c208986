#include "ProgramPart.h"
#include "SystemParts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>

namespace Platform {

namespace {

// Whether the part's symbols may be looked up in its own libraries before the
// starter's. Without that, every symbol the GUI libraries bind at load walks
// past the starter and its 17 libraries (Qt Core and its own) first: 4 % of
// the login window's start. Not where something is put in ahead of the
// libraries (a preloaded library, a sanitizer's malloc): the part's libraries
// would not see it, and memory from one malloc would go to the other's free.
// The starter's own free and realloc, which wipe, are no such thing: the part
// defines both and hands its libraries' calls on to them
// (linux/FreedMemoryPart.cpp).
// Valgrind's own preloads redirect functions by their address, whatever
// binds to them: the part sees them either way.
bool onlyValgrindPreloads(const std::string &list)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find_first_of(" :", start);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(start, end - start);
        const std::size_t slash = entry.rfind('/');
        const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
        if (!entry.empty() && name.rfind("vgpreload_", 0) != 0) return false;
        start = end + 1;
    }
    return true;
}

int partBinding()
{
#ifdef RTLD_DEEPBIND
    if (const char *preload = std::getenv("LD_PRELOAD"); preload && !onlyValgrindPreloads(preload)) return 0;
    struct stat preloadList;
    if (::stat("/etc/ld.so.preload", &preloadList) == 0 && preloadList.st_size > 0) return 0;
    // The allocator the starter calls is the C library's, not one put in
    // ahead of it, but for the starter's own free and realloc.
    void *libc = ::dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    const bool starterWipes = ::dlsym(RTLD_DEFAULT, "vorpassWipeFreedMemory") != nullptr;
    bool plain = libc != nullptr;
    for (const char *name : {"malloc", "calloc", "free", "realloc"}) {
        const bool handedOn = starterWipes && (std::strcmp(name, "free") == 0 || std::strcmp(name, "realloc") == 0);
        plain = plain && (handedOn || ::dlsym(libc, name) == ::dlsym(RTLD_DEFAULT, name));
    }
    if (libc) ::dlclose(libc);
    return plain ? RTLD_DEEPBIND : 0;
#else
    return 0;
#endif
}

}  // namespace

void *loadProgramPart(const char *programArgument, const char *fileName, const char *fromProgramFolder,
                      const char *symbol, std::string *errors)
{
    const std::string folder = Detail::programFolder(programArgument);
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
        void *library = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | partBinding());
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
