// The window part's free and realloc. The starter binds the part to its own
// libraries first (posix/ProgramPart.cpp), so the GUI libraries it brings
// would reach the C library's free and realloc before the starter's, which
// wipe (FreedMemory.cpp). The part defines both, first in their search, and
// hands every call on to the starter's.
#if !defined(__SANITIZE_ADDRESS__)
#include <cstddef>

#include <dlfcn.h>

extern "C" {
void __libc_free(void *p);
void *__libc_realloc(void *p, size_t size);
}

namespace {
using FreeFunction = void (*)(void *);
using ReallocFunction = void *(*)(void *, size_t);
// Until the part's own constructor has run, its libraries' constructors free
// into the C library: nothing of the user's exists yet.
FreeFunction starterFree = __libc_free;
ReallocFunction starterRealloc = __libc_realloc;

__attribute__((constructor)) void findStarterAllocator()
{
    // Searched from the program: its free is the starter's, never this one.
    void *program = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!program) return;
    if (auto f = reinterpret_cast<FreeFunction>(::dlsym(program, "free"))) starterFree = f;
    if (auto f = reinterpret_cast<ReallocFunction>(::dlsym(program, "realloc"))) starterRealloc = f;
    ::dlclose(program);
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void free(void *p) { starterFree(p); }
__attribute__((visibility("default"))) void *realloc(void *p, size_t size) { return starterRealloc(p, size); }
}
#endif
