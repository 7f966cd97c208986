// The starter's free and realloc: freed memory is wiped before the C library
// takes it back. Every text the program drops (Qt's copies of account names,
// passwords and typed input, which the program cannot reach to wipe) would
// otherwise stay readable in the process's memory until reused, also after
// the lock. The starter defines them, so they stand in for the C library's
// in every library it loads; the window part hands its own libraries' calls
// on to them (FreedMemoryPart.cpp).
// The wipe starts when the window is told the user's data may come in
// (Platform::wipeFreedMemoryFromNow): what the libraries free before that
// holds none of it, and is most of what a start frees.
// Sanitizer builds keep their own allocator.
#if !defined(__SANITIZE_ADDRESS__)
#include <atomic>
#include <cstddef>

#include <dlfcn.h>
#include <malloc.h>
#include <string.h>

extern "C" {
void __libc_free(void *p);
void *__libc_malloc(size_t size);
void *__libc_realloc(void *p, size_t size);
}

namespace {
// The allocator the process really has: the C library's, or one put in front
// of it (a tool's, through LD_PRELOAD), found once before main runs.
using FreeFunction = void (*)(void *);
using MallocFunction = void *(*)(size_t);
using ReallocFunction = void *(*)(void *, size_t);
FreeFunction nextFree = __libc_free;
MallocFunction nextMalloc = __libc_malloc;
ReallocFunction nextRealloc = __libc_realloc;
constinit std::atomic<bool> wiping = false;

__attribute__((constructor)) void findAllocator()
{
    if (auto f = reinterpret_cast<FreeFunction>(::dlsym(RTLD_NEXT, "free"))) nextFree = f;
    if (auto f = reinterpret_cast<MallocFunction>(::dlsym(RTLD_NEXT, "malloc"))) nextMalloc = f;
    if (auto f = reinterpret_cast<ReallocFunction>(::dlsym(RTLD_NEXT, "realloc"))) nextRealloc = f;
}

// Plain 16-byte stores the compiler must keep though the block is freed
// next. Quicker than explicit_bzero for the small blocks nearly every free
// gives back, about as quick for large ones, and without the `rep stosb` of
// memset past 2 KiB, which an instruction count takes byte by byte.
using Stretch = unsigned long long __attribute__((vector_size(16), aligned(8), may_alias));
using Word = unsigned long long __attribute__((may_alias));

// Inline: most blocks are a few words, and the call would cost as much.
inline __attribute__((always_inline)) void wipe(void *p, size_t size)
{
    auto *at = static_cast<unsigned char *>(p);
    unsigned char *const end = at + size;
    const Stretch zero = {0, 0};
    for (; end - at >= 64; at += 64) {
        *reinterpret_cast<volatile Stretch *>(at) = zero;
        *reinterpret_cast<volatile Stretch *>(at + 16) = zero;
        *reinterpret_cast<volatile Stretch *>(at + 32) = zero;
        *reinterpret_cast<volatile Stretch *>(at + 48) = zero;
    }
    for (; end - at >= 16; at += 16) *reinterpret_cast<volatile Stretch *>(at) = zero;
    if (end - at >= 8) {
        *reinterpret_cast<volatile Word *>(at) = 0;
        at += 8;
    }
    for (; at < end; ++at) *reinterpret_cast<volatile unsigned char *>(at) = 0;
}

bool isWiping() { return wiping.load(std::memory_order_relaxed); }
}  // namespace

extern "C" {
// Found by the window part by this name (ProcessGuard.h).
__attribute__((visibility("default"))) void vorpassWipeFreedMemory() { wiping.store(true); }

void free(void *p)
{
    if (!p) return;
    if (isWiping()) wipe(p, malloc_usable_size(p));
    nextFree(p);
}

// A moving realloc leaves the old block behind: the bytes move here, and the
// old block is wiped like any other. A shrinking one gives the end of the
// block back: wiped first.
void *realloc(void *p, size_t size)
{
    if (!isWiping()) return nextRealloc(p, size);
    if (!p) return nextMalloc(size);
    if (size == 0) {
        free(p);
        return nullptr;
    }
    const size_t old = malloc_usable_size(p);
    if (size <= old) {
        wipe(static_cast<unsigned char *>(p) + size, old - size);
        return nextRealloc(p, size);
    }
    void *moved = nextMalloc(size);
    if (!moved) return nullptr;
    memcpy(moved, p, old);
    free(p);
    return moved;
}
}
#endif
