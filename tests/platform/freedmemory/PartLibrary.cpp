// A library the test's window part brings with it, as the real part brings
// Qt's GUI libraries: loaded with the part, bound by the part's search.
#include "FreedBytes.h"

extern "C" int vorpassBindingProbe();

extern "C" __attribute__((visibility("default"))) int libraryLeftAfterFree(int size)
{
    return FreedBytes::leftAfterFree(std::size_t(size));
}

// 1 when the part's own definition came first, 0 when the test program's.
extern "C" __attribute__((visibility("default"))) int libraryBinding() { return vorpassBindingProbe(); }
