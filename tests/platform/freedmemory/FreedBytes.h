#pragma once
// How much of a freed block the allocator hands out again unwiped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace FreedBytes {

// Hands the block to a function the compiler cannot see through, so it keeps
// the stores into a block that is freed next.
inline void escape(void *p)
{
    static void (*volatile const look)(void *) = [](void *) {};
    look(p);
}

// A block's address, taken before it is freed, for a later comparison.
inline std::uintptr_t addressOf(const void *p)
{
    // Read back through volatile: the compiler forgets where the number came from.
    const volatile std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    return address;
}

inline int countFill(const unsigned char *from, const unsigned char *to)
{
    int count = 0;
    for (; from < to; ++from) count += *from == 'S';
    return count;
}

// A block of size bytes is filled and freed, and one of the same size asked
// for: the bytes of the fill it still holds past the first 32 (where the
// allocator keeps its own links), or -1 when it is another block.
inline int leftAfterFree(std::size_t size)
{
    auto *block = static_cast<unsigned char *>(std::malloc(size));
    std::memset(block, 'S', size);
    escape(block);
    const std::uintptr_t address = addressOf(block);
    std::free(block);
    auto *again = static_cast<unsigned char *>(std::malloc(size));
    escape(again);
    const int left = addressOf(again) == address ? countFill(again + 32, again + size) : -1;
    std::free(again);
    return left;
}

}  // namespace FreedBytes
