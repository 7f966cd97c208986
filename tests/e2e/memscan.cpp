// Reads another process's memory (as root, or its ptrace-allowed owner) and
// says where given texts stand in it, as bytes and as UTF-16 (Qt's strings):
//   memscan PID TEXT...   prints "TEXT ENCODING ADDRESS PATHNAME" per find;
//   exit 0 when none is found, 1 when some are, 2 when the memory cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: memscan PID TEXT...\n");
        return 2;
    }
    const std::string pid = argv[1];
    struct Needle {
        std::string text, encoding, bytes;
    };
    std::vector<Needle> needles;
    for (int i = 2; i < argc; ++i) {
        const std::string t = argv[i];
        std::string utf16;
        for (unsigned char c : t) utf16 += char(c), utf16 += '\0';  // ASCII texts only
        needles.push_back({t, "bytes", t});
        needles.push_back({t, "utf16", utf16});
    }
    std::ifstream maps("/proc/" + pid + "/maps");
    const int mem = ::open(("/proc/" + pid + "/mem").c_str(), O_RDONLY);
    if (!maps || mem < 0) {
        std::perror("memscan: cannot open the process's memory");
        return 2;
    }
    int found = 0;
    bool readAny = false;
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long start = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) != 3 || perms[0] != 'r') continue;
        const std::string::size_type slash = line.find('/');
        const std::string path = slash == std::string::npos ? line.substr(line.find_last_of(' ') + 1) : line.substr(slash);
        // The program's own files on disk hold no secrets; their writable copies may.
        if (perms[1] != 'w' && slash != std::string::npos) continue;
        if (path == "[vvar]" || path == "[vsyscall]") continue;
        std::string region(end - start, '\0');
        const ssize_t n = ::pread(mem, region.data(), region.size(), off_t(start));
        if (n <= 0) continue;
        readAny = true;
        region.resize(size_t(n));
        for (const Needle &needle : needles)
            for (std::string::size_type at = region.find(needle.bytes); at != std::string::npos;
                 at = region.find(needle.bytes, at + 1)) {
                // What stands around it (printable ASCII, NULs left out), to tell who holds it.
                std::string around;
                const std::string::size_type from = at < 96 ? 0 : at - 96;
                for (std::string::size_type i = from; i < std::min(region.size(), at + needle.bytes.size() + 96); ++i)
                    if (region[i] >= 0x20 && region[i] < 0x7f) around += region[i];
                    else if (region[i] != 0) around += '.';
                std::printf("%s %s 0x%lx %s [%s]\n", needle.text.c_str(), needle.encoding.c_str(), start + at, path.c_str(),
                            around.c_str());
                ++found;
            }
    }
    ::close(mem);
    if (!readAny) {
        std::fprintf(stderr, "memscan: nothing of the process's memory could be read\n");
        return 2;
    }
    return found ? 1 : 0;
}
