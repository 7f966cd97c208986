#include "ClipboardSeconds.h"

#include <algorithm>

int ReadClipboardSeconds(const SectionStore &ini)
{
    return std::max(0, int(ini.ReadInteger("Config", "ClipSec", DefaultClipboardSeconds)));
}

void WriteClipboardSeconds(SectionStore &ini, int seconds) { ini.WriteInteger("Config", "ClipSec", std::max(0, seconds)); }
