// The test's window part: the real part's free and realloc
// (platform/linux/FreedMemoryPart.cpp) and a library of its own.
extern "C" int libraryLeftAfterFree(int size);
extern "C" int libraryBinding();

extern "C" __attribute__((visibility("default"))) int vorpassBindingProbe() { return 1; }

// What the part's library leaves of a freed block (see FreedBytes.h), and
// whose definitions it is bound to first.
extern "C" __attribute__((visibility("default"))) int probePart(int size, int *boundToPart)
{
    *boundToPart = libraryBinding();
    return libraryLeftAfterFree(size);
}
