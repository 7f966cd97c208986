#pragma once
// The seconds after which a password copied by the program leaves the
// clipboard; 0 keeps it there.
#include "SectionStore.h"

constexpr int DefaultClipboardSeconds = 30;

// Missing key: the default; not an integer: 0; negative: 0.
int readClipboardSeconds(const SectionStore &ini);
void writeClipboardSeconds(SectionStore &ini, int seconds);
