#pragma once
// The process's memory holds every password while it runs.

namespace Platform {

// No core dump and no ptrace by the user's other processes (where the system
// offers it); false when it could not be set.
bool protectProcessMemory();

// From now on the memory the program frees is wiped before it is reused
// (where the starter does that: Linux, not in sanitizer builds). Called
// before the window takes in anything of the user's, its files or input:
// what the libraries free before then holds none of it.
void wipeFreedMemoryFromNow();

}  // namespace Platform
