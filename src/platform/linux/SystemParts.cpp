// The Linux parts of the POSIX backend.
#include "posix/SystemParts.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace Platform::Detail {

std::string programFolder()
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
#include <malloc.h>
#include <string.h>

extern "C" {
void __libc_free(void *p);
void *__libc_malloc(size_t size);
void *__libc_realloc(void *p, size_t size);

void free(void *p)
{
    if (!p) return;
    explicit_bzero(p, malloc_usable_size(p));
    __libc_free(p);
}

// A moving realloc leaves the old block behind: the bytes move here, and
// the old block is wiped like any other.
void *realloc(void *p, size_t size)
{
    if (!p) return __libc_malloc(size);
    if (size == 0) {
        free(p);
        return nullptr;
    }
    const size_t old = malloc_usable_size(p);
    if (size <= old) return __libc_realloc(p, size);  // shrinks in place
    void *moved = __libc_malloc(size);
    if (!moved) return nullptr;
    memcpy(moved, p, old);
    free(p);
    return moved;
}
}
#endif
