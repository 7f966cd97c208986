#pragma once
// The process's memory holds every password while it runs.

namespace Platform {

// No core dump and no ptrace by the user's other processes (where the system
// offers it); false when it could not be set.
bool protectProcessMemory();

}  // namespace Platform
