/*
 * Reads and writes the clipboard delay in the ini store, raising negative values to 0 both ways.
 */
#include "ClipboardSeconds.h"

#include <algorithm>

int readClipboardSeconds(const SectionStore &ini)
{
    return std::max(0, int(ini.readInteger("Config", "ClipSec", DefaultClipboardSeconds)));
}

void writeClipboardSeconds(SectionStore &ini, int seconds) { ini.writeInteger("Config", "ClipSec", std::max(0, seconds)); }
