// The Linux parts of the POSIX backend.
#include "posix/SystemParts.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace Platform::Detail {

std::string programFolder(const char *)
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    path.resize(size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

bool isNativeProgram(const QByteArray &head) { return head.startsWith("\x7F" "ELF"); }

bool forbidProcessAccess()
{
    // Also makes /proc/<pid>/mem, environ and the like root's alone.
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace Platform::Detail

// Freed memory is wiped before glibc takes it back. Every text the program
// drops (Qt's copies of account names, passwords and typed input, which the
// program cannot reach to wipe) would otherwise stay readable in the
// process's memory until reused, also after the lock. The program's own
// starter defines these, so they stand in for glibc's in every library.
// Sanitizer builds keep their own allocator.
#if !defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <malloc.h>
#include <string.h>

extern "C" {
void __libc_free(void *p);
void *__libc_malloc(size_t size);
void *__libc_realloc(void *p, size_t size);
}

namespace {
// The allocator the process really has: glibc's, or one put in front of it
// (a tool's, through LD_PRELOAD), found once before main runs.
using FreeFunction = void (*)(void *);
using MallocFunction = void *(*)(size_t);
using ReallocFunction = void *(*)(void *, size_t);
FreeFunction nextFree = __libc_free;
MallocFunction nextMalloc = __libc_malloc;
ReallocFunction nextRealloc = __libc_realloc;

__attribute__((constructor)) void findAllocator()
{
    if (auto f = reinterpret_cast<FreeFunction>(::dlsym(RTLD_NEXT, "free"))) nextFree = f;
    if (auto f = reinterpret_cast<MallocFunction>(::dlsym(RTLD_NEXT, "malloc"))) nextMalloc = f;
    if (auto f = reinterpret_cast<ReallocFunction>(::dlsym(RTLD_NEXT, "realloc"))) nextRealloc = f;
}
}  // namespace

extern "C" {
void free(void *p)
{
    if (!p) return;
    explicit_bzero(p, malloc_usable_size(p));
    nextFree(p);
}

// A moving realloc leaves the old block behind: the bytes move here, and
// the old block is wiped like any other.
void *realloc(void *p, size_t size)
{
    if (!p) return nextMalloc(size);
    if (size == 0) {
        free(p);
        return nullptr;
    }
    const size_t old = malloc_usable_size(p);
    if (size <= old) return nextRealloc(p, size);  // stays in place
    void *moved = nextMalloc(size);
    if (!moved) return nullptr;
    memcpy(moved, p, old);
    free(p);
    return moved;
}
}
#endif
